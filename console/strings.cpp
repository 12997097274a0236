/*
 * Supplies the text, table and number helpers the console code builds on. They work byte by byte
 * without regard to locale, and yes-or-no answers are -1 or 0. Searches share MatchesAt and return
 * 1-based positions, with 0 for no match. Most return a new value, but RemoveBlanks,
 * CapitalizeWords, IncrementCode and the slot calls change the caller's data.
 */
#include "console/strings.h"

#include <algorithm>
#include <array>

namespace console {

namespace {

bool IsBlankChar(char c) { return c == ' ' || c == '\0'; }

// The position is 0-based here, and a pattern running past the end of the text does not match. A
// question mark is a wildcard in the pattern only.
bool MatchesAt(const std::string& text, size_t at, const std::string& pattern) {
    if (at + pattern.size() > text.size()) return false;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '?' && pattern[i] != text[at + i]) return false;
    }
    return true;
}

}  // namespace

// NULs turn into blanks before the end is cut, so a NUL-padded field loses its padding too. Bytes
// from 128 up pass unchanged.
std::string Printable(std::string_view bytes) {
    std::string out(bytes);
    for (char& c : out) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == 0) c = ' ';
        else if (byte < 32 || byte == 127) c = '?';
    }
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

int FirstCharCode(const std::string& text) {
    return text.empty() ? -1 : static_cast<unsigned char>(text[0]);
}

int StringLength(const std::string& text) { return static_cast<int>(text.size()); }

int LeadingBlankCount(const std::string& text) {
    const auto first = std::find_if_not(text.begin(), text.end(), IsBlankChar);
    return static_cast<int>(first - text.begin());
}

int IsBlank(const std::string& text) {
    return std::all_of(text.begin(), text.end(), IsBlankChar) ? -1 : 0;
}

std::string TrimBlanks(const std::string& text) {
    // For a text of nothing but blanks the count equals the size, where substr still gives an
    // empty string.
    return RightTrimBlanks(text.substr(static_cast<size_t>(LeadingBlankCount(text))));
}

std::string RightTrimBlanks(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && IsBlankChar(text[end - 1])) --end;
    return text.substr(0, end);
}

std::string RemoveBlanks(std::string& text) {
    bool quoted = false;
    size_t out = 0;
    for (const char c : text) {
        // The quotes themselves stay in the text, and an unclosed one protects all the blanks
        // after it.
        if (c == '"') quoted = !quoted;
        if (c == ' ' && !quoted) continue;
        // Writing into the text being read works because out never gets ahead of the character
        // just read.
        text[out++] = c;
    }
    text.resize(out);
    return text;
}

int CountMatches(const std::string& text, const std::string& pattern) {
    if (pattern.empty()) return 0;
    int count = 0;
    for (size_t at = 0; at + pattern.size() <= text.size();) {
        if (MatchesAt(text, at, pattern)) {
            ++count;
            // Skipping the whole match keeps matches from overlapping: "aa" counts twice in
            // "aaaa", not three times.
            at += pattern.size();
        } else {
            ++at;
        }
    }
    return count;
}

int FindLast(int start, const std::string& text, const std::string& pattern) {
    if (pattern.empty() || pattern.size() > text.size()) return 0;
    if (start < -1 || start == 0) return 0;
    // The last 1-based place where the pattern still fits: 5 for "bc" in "abcabc". A search from 4
    // there finds the match at 2.
    const int lastPossible = static_cast<int>(text.size() - pattern.size()) + 1;
    const int from = (start == -1) ? lastPossible : std::min(start, lastPossible);
    for (int position = from; position >= 1; --position) {
        if (MatchesAt(text, static_cast<size_t>(position - 1), pattern)) return position;
    }
    return 0;
}

int MatchingParen(const std::string& text) {
    int depth = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '(') {
            // In "(a(b))" the depth runs 1, 2, 1, 0, so the result is 6.
            ++depth;
        } else if (text[i] == ')' && --depth == 0) {
            return static_cast<int>(i + 1);
        }
    }
    return 0;
}

void CapitalizeWords(std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] >= 'a' && text[i] <= 'z' && (i == 0 || text[i - 1] == ' ')) {
            text[i] = static_cast<char>(text[i] - 'a' + 'A');
        }
    }
}

// The length never changes: "A-99" becomes "B-00", and "Z9" wraps round to "A0" as no place is
// left for the carry.
void IncrementCode(std::string& text) {
    for (size_t i = text.size(); i-- > 0;) {
        char& c = text[i];
        char low, high;
        if (c >= '0' && c <= '9') {
            low = '0', high = '9';
        } else if (c >= 'A' && c <= 'Z') {
            low = 'A', high = 'Z';
        } else if (c >= 'a' && c <= 'z') {
            low = 'a', high = 'z';
        } else {
            continue;
        }
        // Each character stays within its own range of digits, capitals or small letters.
        if (c != high) {
            ++c;
            return;
        }
        c = low;  // carry on to the next counting character to the left
    }
}

int Max(int a, int b) { return a > b ? a : b; }
int Min(int a, int b) { return a < b ? a : b; }

int Clamp(int value, int low, int high) {
    if (value < low) return low;
    if (value > high) return high;
    return value;
}

int LastNonEmpty(std::span<const std::string> strings) {
    for (size_t i = strings.size(); i > 0; --i) {
        if (!strings[i - 1].empty()) return static_cast<int>(i);
    }
    return 0;
}

// A count reaching past the table is cut to the table.
void InsertSlot(std::span<std::string> table, std::string& spare, int count) {
    if (table.empty() || count < 0) return;
    count = std::min(count, static_cast<int>(table.size()) - 1);
    std::rotate(table.begin(), table.begin() + count, table.begin() + count + 1);
    // With A B C D, count 2 and spare X, the rotation gives C A B D and the swap X A B D, leaving
    // C in spare.
    std::swap(table[0], spare);
}

void DeleteSlot(std::span<std::string> table, int count) {
    if (table.empty() || count < 0) return;
    count = std::min(count, static_cast<int>(table.size()) - 1);
    // Count 2 turns A B C D into B C A D; the entries after the count keep their places.
    std::rotate(table.begin(), table.begin() + 1, table.begin() + count + 1);
}

double Factorial(int n) {
    // The table is filled on the first call and stops at 170, the largest factorial a double can
    // hold.
    static const std::array<double, 171> table = [] {
        std::array<double, 171> values{};
        values[0] = 1.0;
        for (size_t i = 1; i < values.size(); ++i) values[i] = values[i - 1] * static_cast<double>(i);
        return values;
    }();
    if (n < 0 || n > 170) return 0.0;
    return table[static_cast<size_t>(n)];
}

int CentredColumn(int length) {
    // length / 2 is a whole number or lies halfway, where the even neighbour wins.
    int half = length / 2;
    // Length 5 halves to 2.5 and stays at 2, column 38; length 7 halves to 3.5 and goes up to 4,
    // column 36.
    if (length % 2 != 0 && half % 2 != 0) ++half;
    return 40 - half;
}

}  // namespace console
