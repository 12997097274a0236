// Number texts of fields: formatting by the field's decimals and currency, and reading typed
// numbers.
#include <charconv>
#include <cmath>
#include <optional>
#include <string_view>
#include <system_error>

#include "console/strings.h"
#include "formmodel/fieldconvert.h"

namespace forms {

namespace {

// Mark of a number that does not fit its field (as the picture formatter writes it).
constexpr char kOverflowMark = '%';

// Shortest text that reads back as the same value; a Single's value as the float it is, so
// that it shows the digits the record holds.
// Without a format: the shorter of plain and exponent form.
std::string Shortest(double value, bool single, std::optional<std::chars_format> format = {}) {
    if (value == 0) value = 0;  // no "-0"
    char buffer[400];
    char* const end = buffer + sizeof buffer;
    const auto f = static_cast<float>(value);
    const std::to_chars_result r = format ? (single ? std::to_chars(buffer, end, f, *format)
                                                    : std::to_chars(buffer, end, value, *format))
                                          : (single ? std::to_chars(buffer, end, f) : std::to_chars(buffer, end, value));
    std::string text(buffer, r.ec == std::errc() ? r.ptr : buffer);
    for (char& c : text)
        if (c == 'e') c = 'E';
    return text;
}

std::string Overflowing(const std::string& text, int width) {
    return kOverflowMark + text.substr(text.size() - static_cast<std::size_t>(width - 1));
}

// Puts the currency text in place of the "$", keeping a sign left of it and never covering
// a digit: what does not fit is cut from the currency text.
void PutCurrency(std::string& text, const std::string& currency) {
    const std::size_t dollar = text.find('$');
    if (dollar == std::string::npos) return;
    const std::string sign = console::TrimBlanks(text.substr(0, dollar));
    const std::string digits = text.substr(dollar + 1);
    std::string symbol = currency.size() > 1 ? currency + ' ' : currency;
    const std::size_t room = text.size() - sign.size() - digits.size();
    if (symbol.size() > room) symbol.resize(room);
    const std::string core = sign + symbol + digits;
    text = std::string(text.size() - core.size(), ' ') + core;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string ShortestNumber(double value) { return Shortest(value, false); }

std::string FormatNumber(double value, const FieldDef& def, int width) {
    if (width <= 0) return {};
    if (!std::isfinite(value)) return std::string(width, kOverflowMark);
    const FieldType type = EffectiveType(def);
    const bool single = type == FieldType::Single;
    const int decimals = def.decimals();

    if (decimals < 0) {
        const std::string text = Shortest(value, single);
        if (text.size() > static_cast<std::size_t>(width)) return Overflowing(text, width);
        return std::string(width - text.size(), ' ') + text;
    }

    std::string picture(width, '#');
    if (decimals > 0 && width - decimals - 1 > 0) {
        picture[width - decimals - 2] = ',';
        picture[width - decimals - 1] = '.';
    } else if (decimals == 0) {
        picture[width - 1] = ',';
    }
    const bool money = type == FieldType::Money;
    if (money && width >= 2) picture[0] = picture[1] = '$';

    std::string text = console::FormatPicture(picture, Shortest(value, single, std::chars_format::fixed));
    if (money) {
        const std::string currency = console::RightTrimBlanks(def.currency());
        if (!currency.empty() && currency.find('$') == std::string::npos) PutCurrency(text, currency);
    }
    return text;
}

void ParseNumber(const std::string& text, int& error, double& value) {
    error = -1;
    const std::string trimmed = console::RightTrimBlanks(text);
    // A number formatted too wide for its field has lost digits; reading it would store a
    // wrong value.
    if (trimmed.find(kOverflowMark) != std::string::npos) return;

    // Keep the characters of a number; "$", "," and blanks fall away. A third sign, a second
    // point or a second exponent letter would leave digits unread: not a number.
    std::string clean;
    int signs = 0;
    bool point = false, exponent = false, digit = false;
    for (char c : trimmed) {
        if (IsDigit(c)) {
            digit = true;
        } else if (c == '+' || c == '-') {
            if (++signs == 3) return;
        } else if (c == '.') {
            if (point) return;
            point = true;
        } else if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
            if (!digit) continue;
            if (exponent) return;
            exponent = true;
            c = 'e';
        } else {
            continue;
        }
        clean += c;
    }

    // What is left must be one whole number: [sign] digits [. digits] [e [sign] digits].
    // Anything else ("12-3", "5-", "-") would read as some other number than the one meant.
    std::size_t i = 0;
    const auto digitsAt = [&] {
        const std::size_t start = i;
        while (i < clean.size() && IsDigit(clean[i])) ++i;
        return i - start;
    };
    bool negative = false;
    if (i < clean.size() && (clean[i] == '+' || clean[i] == '-')) negative = clean[i++] == '-';
    const std::size_t mantissaStart = i;
    const std::size_t intDigits = digitsAt();
    std::size_t fracDigits = 0;
    if (i < clean.size() && clean[i] == '.') {
        ++i;
        fracDigits = digitsAt();
    }
    const std::size_t mantissaEnd = i;
    if (intDigits + fracDigits == 0) return;
    if (intDigits > 308) return;
    long exponentValue = 0;
    if (i < clean.size() && clean[i] == 'e') {
        ++i;
        bool exponentNegative = false;
        if (i < clean.size() && (clean[i] == '+' || clean[i] == '-')) exponentNegative = clean[i++] == '-';
        if (i == clean.size()) return;
        for (; i < clean.size() && IsDigit(clean[i]); ++i)
            exponentValue = std::min(exponentValue * 10 + (clean[i] - '0'), 100000L);
        if (exponentNegative) exponentValue = -exponentValue;
    }
    if (i != clean.size()) return;

    // Decimal magnitude of the first significant digit decides overflow before conversion.
    const std::string_view mantissa(clean.data() + mantissaStart, mantissaEnd - mantissaStart);
    long magnitude = 0;
    bool zero = true;
    long position = static_cast<long>(intDigits);
    for (char c : mantissa) {
        if (c == '.') continue;
        if (c != '0') {
            zero = false;
            magnitude = position;
            break;
        }
        --position;
    }
    if (zero || magnitude + exponentValue < -400) {
        value = 0;
        error = 0;
        return;
    }
    if (magnitude + exponentValue > 309) return;

    std::string number(mantissa);
    number += 'e' + std::to_string(exponentValue);
    double parsed = 0;
    const std::from_chars_result r = std::from_chars(number.data(), number.data() + number.size(), parsed);
    if (r.ec == std::errc::result_out_of_range) {
        if (magnitude + exponentValue > 0) return;  // beyond the largest double
        parsed = 0;                                 // below the smallest: zero
    } else if (r.ec != std::errc() || !std::isfinite(parsed)) {
        return;
    }
    value = negative ? -parsed : parsed;
    if (value == 0) value = 0;
    error = 0;
}

}  // namespace forms
