/*
 * Formats a number given as text according to a picture of "#", ",", "." and leading sign, dollar
 * or star marks. FormatPicture parses the picture into flags and counts, splits the number into
 * digit strings, rounds those, then builds the text from the inside out and fits it to the
 * picture's length. The value stays decimal text throughout, so no binary rounding error can creep
 * in.
 */
#include <algorithm>
#include <cctype>
#include <string>
#include <string_view>

#include "console/strings.h"

namespace console {

namespace {

// integerPositions is only compared with 0 later on, to decide on a leading zero; the width of the
// result comes from the length of the picture itself.
struct Picture {
    bool plus = false;
    bool dollar = false;
    char fill = ' ';
    int integerPositions = 0;
    bool separators = false;
    bool point = false;
    int decimals = 0;
};

// The prefix must come in the order "+", then "$$", "**" or "**$"; after the point only "#" is
// accepted. "+$$#,###.##" sets plus, dollar and separators and counts 6 integer positions, since
// "$$" and the comma each add one, and 2 decimals.
bool ParsePicture(const std::string& text, Picture& picture) {
    size_t at = 0;
    if (at < text.size() && text[at] == '+') picture.plus = true, ++at;
    if (text.compare(at, 2, "$$") == 0) {
        picture.dollar = true;
        picture.integerPositions = 1;
        at += 2;
    } else if (text.compare(at, 2, "**") == 0) {
        picture.fill = '*';
        picture.integerPositions = 2;
        at += 2;
        if (at < text.size() && text[at] == '$') picture.dollar = true, ++at;
    }
    for (; at < text.size(); ++at) {
        const char c = text[at];
        if (picture.point) {
            if (c != '#') return false;
            ++picture.decimals;
        } else if (c == '#' || c == ',') {
            ++picture.integerPositions;
            if (c == ',') picture.separators = true;
        } else if (c == '.') {
            picture.point = true;
        } else {
            return false;
        }
    }
    return true;
}

// A number text as plain decimal digits around a point.
struct Decimal {
    bool negative = false;
    std::string integer;   // no leading zeros
    std::string fraction;
};

// Collects all digits in one string and tracks where the point falls, so an exponent merely moves
// it. "1.25E+3" has digits 125 and point 1 + 3 = 4, padded to 1250. "5E-3" has point -2, so two
// zeros go in front and the fraction is 005. Reading stops at the first character that does not
// fit, and text without digits counts as zero.
Decimal ParseNumber(const std::string& text) {
    size_t at = 0;
    const auto digitAt = [&](size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    while (at < text.size() && text[at] == ' ') ++at;
    bool minus = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) minus = text[at++] == '-';
    std::string digits;
    while (digitAt(at)) digits += text[at++];
    int point = static_cast<int>(digits.size());
    if (at < text.size() && text[at] == '.') {
        ++at;
        while (digitAt(at)) digits += text[at++];
    }
    if (at < text.size() && std::string_view("DdEe").find(text[at]) != std::string_view::npos) {
        size_t e = at + 1;
        bool negativeExponent = false;
        if (e < text.size() && (text[e] == '-' || text[e] == '+')) negativeExponent = text[e++] == '-';
        int exponent = 0;
        // Beyond a few hundred places nothing of the number can fit any picture.
        while (digitAt(e)) exponent = std::min(exponent * 10 + (text[e++] - '0'), 999);
        point += negativeExponent ? -exponent : exponent;
    }
    if (point < 0) {
        digits.insert(0, static_cast<size_t>(-point), '0');
        point = 0;
    }
    if (static_cast<size_t>(point) > digits.size()) digits.resize(static_cast<size_t>(point), '0');

    Decimal number;
    // A zero never carries a minus sign, even when the text has one.
    number.negative = minus && digits.find_first_not_of('0') != std::string::npos;
    number.integer = digits.substr(0, static_cast<size_t>(point));
    number.integer.erase(0, number.integer.find_first_not_of('0'));
    number.fraction = digits.substr(static_cast<size_t>(point));
    return number;
}

// Keeps `decimals` fraction digits, rounding half up and carrying into the integer digits.
void Round(Decimal& number, int decimals) {
    const size_t keep = static_cast<size_t>(decimals);
    const bool up = number.fraction.size() > keep && number.fraction[keep] >= '5';
    number.fraction.resize(keep, '0');
    if (!up) return;
    std::string all = number.integer + number.fraction;
    // Trailing nines turn to zeros until a digit can take the carry. 9.996 with 2 decimals is cut
    // to 999, becomes 000 and gains a leading 1: 1000, split again into 10 and 00.
    size_t i = all.size();
    while (i > 0 && all[i - 1] == '9') all[--i] = '0';
    if (i == 0) {
        all.insert(0, 1, '1');
    } else {
        ++all[i - 1];
    }
    number.integer = all.substr(0, all.size() - keep);
    number.fraction = all.substr(all.size() - keep);
}

std::string Grouped(const std::string& digits) {
    std::string out;
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in wherever a multiple of three digits remains: 1234567 becomes 1,234,567.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

}  // namespace

std::string FormatPicture(const std::string& picture, const std::string& number) {
    const size_t width = picture.size();
    Picture format;
    if (!ParsePicture(picture, format)) return std::string(width, '%');

    Decimal value = ParseNumber(number);
    // Rounding precedes grouping because a carry can add a digit: 999.999 under "#,###.##" must
    // become 1,000.00.
    Round(value, format.decimals);

    std::string text = format.separators ? Grouped(value.integer) : value.integer;
    // A picture with no place before the point gets no zero: 0.5 prints as .50 under ".##" but as
    // 0.50 under "#.##".
    if (text.empty() && format.integerPositions > 0) text.push_back('0');
    if (format.point) text += '.' + value.fraction;
    // Each mark is inserted at the front, so the sign ends up before the dollar, as in -$1.50, and
    // the fill goes before both.
    if (format.dollar) text.insert(0, 1, '$');
    if (value.negative) {
        text.insert(0, 1, '-');
    } else if (format.plus) {
        text.insert(0, 1, '+');
    }

    if (text.size() <= width) return std::string(width - text.size(), format.fill) + text;
    // A result that is too long keeps its rightmost characters, with the first replaced by "%":
    // 12345 under "###" gives %45.
    text.erase(0, text.size() - width);
    if (!text.empty()) text[0] = '%';
    return text;
}

}  // namespace console
