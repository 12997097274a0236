#include "fields/evaluate.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "console/dates.h"
#include "console/strings.h"
#include "platform/runstate.h"

namespace fields {

namespace {

// Ends an evaluation at once; Evaluate turns it into the result 0 and the "%" mark.
struct EvaluationError {};

// Parentheses nested deeper than this are refused rather than recursed into.
constexpr int kMaxNesting = 200;

// The single-precision pi/2 of ARCCOS, ARCSEC and ARCCSC, kept so that their values stay
// those that stored records were calculated with.
constexpr double kHalfPi = 1.57079637050629;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsExponentLetter(char c) { return c == 'D' || c == 'E'; }
bool IsSign(char c) { return c == '+' || c == '-'; }
// An exponent letter right of a digit or point belongs to the number; a sign there is an operator.
bool EndsMantissa(char c) { return IsDigit(c) || c == '.'; }

double Checked(double value) {
    if (!std::isfinite(value)) throw EvaluationError{};
    return value;
}

// The decimal reading of the number at the start of text: sign, digits, point, exponent
// letter D or E with its sign; whatever follows is ignored, no number at all reads as 0.
double ReadNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    std::string normal;
    if (i < text.size() && IsSign(text[i])) {
        if (text[i] == '-') normal += '-';
        ++i;
    }
    // Decimal magnitude of the value, kept to tell an overflow from an underflow.
    long digits = 0;
    long beforePoint = -1;
    long firstSignificant = -1;
    for (; i < text.size(); ++i) {
        if (IsDigit(text[i])) {
            if (firstSignificant < 0 && text[i] != '0') firstSignificant = digits;
            ++digits;
        } else if (text[i] == '.' && beforePoint < 0) {
            beforePoint = digits;
        } else {
            break;
        }
        normal += text[i];
    }
    if (digits == 0) return 0;
    if (beforePoint < 0) beforePoint = digits;
    long exponent = 0;
    if (i < text.size() && IsExponentLetter(text[i])) {
        std::size_t j = i + 1;
        const bool negative = j < text.size() && text[j] == '-';
        if (j < text.size() && IsSign(text[j])) ++j;
        const std::size_t first = j;
        for (; j < text.size() && IsDigit(text[j]); ++j) exponent = std::min(exponent * 10 + (text[j] - '0'), 1000000L);
        if (negative) exponent = -exponent;
        if (j > first) normal += "e" + std::to_string(exponent);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(normal.data(), normal.data() + normal.size(), value);
    if (ec == std::errc::result_out_of_range) {
        // Too small reads as 0; too large is beyond what a formula can hold.
        if (beforePoint - firstSignificant + exponent > 0) throw EvaluationError{};
        return 0;
    }
    return value;
}

template <typename Real>
std::string ShortestText(Real value) {
    if (value == 0) return "0";
    std::array<char, 48> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value);
    std::string text(buffer.data(), result.ptr);
    std::replace(text.begin(), text.end(), 'e', 'E');
    return text;
}

// Rounds halves to even, as the 32-bit conversion of the logical and integer operators does.
int32_t Round32(double value) {
    const double rounded = std::nearbyint(value);
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) throw EvaluationError{};
    return static_cast<int32_t>(rounded);
}

double Sign(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

double Positive(double x) {
    if (x <= 0) throw EvaluationError{};
    return x;
}

struct Function {
    std::string_view name;
    double (*apply)(double);
};

// Longer names first: a shorter name can be part of a longer one.
constexpr std::array<Function, 29> kFunctions{{
    {"ARCSINH", [](double x) { return std::asinh(x); }},
    {"ARCCOSH", [](double x) { return std::acosh(x); }},
    {"ARCTANH", [](double x) { return std::atanh(x); }},
    {"ARCSECH", [](double x) { return std::acosh(1 / x); }},
    {"ARCCSCH", [](double x) { return std::asinh(1 / x); }},
    {"ARCCOTH", [](double x) { return std::atanh(1 / x); }},
    {"ARCSIN", [](double x) { return std::asin(x); }},
    {"ARCCOS", [](double x) { return kHalfPi - std::asin(x); }},
    {"ARCSEC", [](double x) { return std::atan(Sign(x) * std::sqrt(x * x - 1)) + (1 - Sign(x)) * kHalfPi; }},
    {"ARCCSC", [](double x) { return std::atan(1 / std::sqrt(x * x - 1)) + (Sign(x) - 1) * kHalfPi; }},
    {"ARCCOT", [](double x) { return 2 * std::atan(1.0) - std::atan(x); }},
    {"SINH", [](double x) { return std::sinh(x); }},
    {"TANH", [](double x) { return std::tanh(x); }},
    {"SECH", [](double x) { return 1 / std::cosh(x); }},
    {"CSCH", [](double x) { return 1 / std::sinh(x); }},
    {"COTH", [](double x) { return 1 / std::tanh(x); }},
    {"SEC", [](double x) { return 1 / std::cos(x); }},
    {"CSC", [](double x) { return 1 / std::sin(x); }},
    {"COT", [](double x) { return 1 / std::tan(x); }},
    {"SIN", [](double x) { return std::sin(x); }},
    {"COS", [](double x) { return std::cos(x); }},
    {"TAN", [](double x) { return std::tan(x); }},
    {"ATN", [](double x) { return std::atan(x); }},
    {"LOG", [](double x) { return std::log(Positive(x)); }},
    {"EXP", [](double x) { return std::exp(x); }},
    {"SQR", [](double x) {
         if (x < 0) throw EvaluationError{};
         return std::sqrt(x);
     }},
    {"CLG", [](double x) { return std::log10(Positive(x)); }},
    {"ABS", [](double x) { return std::fabs(x); }},
    {"NOT", [](double x) { return static_cast<double>(~Round32(x)); }},
}};

// Index of the first character of the number that ends just before pos: number characters
// leftwards, the sign of an exponent, one exponent letter, and one sign for the number
// unless that sign follows a digit or a point (then it is an operator).
std::size_t LeftOperandStart(const std::string& t, std::size_t pos) {
    std::size_t i = pos;
    bool exponent = false;
    while (i > 0) {
        const char c = t[i - 1];
        if (EndsMantissa(c)) {
            --i;
        } else if (IsExponentLetter(c)) {
            if (exponent || i < 2 || !EndsMantissa(t[i - 2])) break;
            exponent = true;
            --i;
        } else if (IsSign(c)) {
            if (i >= 2 && EndsMantissa(t[i - 2])) break;
            if (!exponent && i >= 3 && IsExponentLetter(t[i - 2]) && EndsMantissa(t[i - 3])) {
                --i;  // the exponent's own sign
                continue;
            }
            --i;
            break;
        } else {
            break;
        }
    }
    return i;
}

// Index just past the unsigned number that starts at from: digits, one point, one exponent
// letter after some mantissa, and a sign directly after that letter.
std::size_t UnsignedNumberEnd(const std::string& t, std::size_t from) {
    std::size_t i = from;
    bool point = false;
    while (i < t.size()) {
        const char c = t[i];
        if (IsDigit(c)) {
            ++i;
        } else if (c == '.' && !point) {
            point = true;
            ++i;
        } else if (IsExponentLetter(c) && i > from && EndsMantissa(t[i - 1])) {
            ++i;
            if (i < t.size() && IsSign(t[i])) ++i;
            while (i < t.size() && IsDigit(t[i])) ++i;
            break;
        } else {
            break;
        }
    }
    return i;
}

// Index just past the operand that starts at from. A leading sign is taken only when it
// agrees with the number after it, so a "-0" leaves its sign in the text.
std::size_t RightOperandEnd(const std::string& t, std::size_t from) {
    if (from < t.size() && IsSign(t[from])) {
        const std::size_t end = UnsignedNumberEnd(t, from + 1);
        if (t[from] == '+' || ReadNumber(std::string_view(t).substr(from + 1, end - from - 1)) != 0)
            return end;
        return from;
    }
    return UnsignedNumberEnd(t, from);
}

double Operand(const std::string& t, std::size_t begin, std::size_t end) {
    return ReadNumber(std::string_view(t).substr(begin, end - begin));
}

void Replace(std::string& t, std::size_t begin, std::size_t end, double value) {
    t.replace(begin, end - begin, ShortestText(Checked(value)));
}

// A binary operator of opLength characters at pos: reads both operands, computes, and puts
// the result in place of the operands and the operator.
template <typename Operation>
void ApplyBinary(std::string& t, std::size_t pos, std::size_t opLength, Operation operation) {
    const std::size_t left = LeftOperandStart(t, pos);
    const std::size_t right = RightOperandEnd(t, pos + opLength);
    const double a = Operand(t, left, pos);
    const double b = Operand(t, pos + opLength, right);
    Replace(t, left, right, operation(a, b));
}

bool IsPlainNumber(const std::string& text) {
    const double value = ReadNumber(text);
    const std::string canonical = ShortestText(value);
    return text == canonical || text == "+" + canonical;
}

struct Constant {
    std::string name;
    std::string value;
};

// Written without the leading blank of a positive number: blanks are already gone from the
// text, and "2*" followed by a blank would read no operand.
std::array<Constant, 3> MakeConstants() {
    return {{{"PI", "3.14159265358979323846"},
             {"e", "2.71828182845904523536"},
             {"@TODAY", std::to_string(console::Today())}}};
}

// Made at the first evaluation of the run, so @TODAY keeps that day for the rest of it.
struct RunConstants {
    std::array<Constant, 3> table = MakeConstants();
};

const std::array<Constant, 3>& Constants() { return platform::run().part<RunConstants>().table; }

void SubstituteConstants(std::string& t) {
    for (const Constant& constant : Constants()) {
        std::size_t from = 0;
        std::size_t quotes = 0;
        for (std::size_t pos; (pos = t.find(constant.name, from)) != std::string::npos;) {
            quotes += static_cast<std::size_t>(std::count(t.begin() + from, t.begin() + pos, '"'));
            if (quotes % 2 == 1) break;
            t.replace(pos, constant.name.size(), constant.value);
            from = pos + constant.value.size();
        }
    }
}

double EvaluateText(std::string t, int nesting);

void ResolveParentheses(std::string& t, int nesting) {
    std::size_t from = 0;
    for (std::size_t open; (open = t.find('(', from)) != std::string::npos;) {
        const int match = console::MatchingParen(t.substr(open));
        if (match == 0) throw EvaluationError{};
        const std::size_t close = open + static_cast<std::size_t>(match) - 1;
        std::string inner = t.substr(open + 1, close - open - 1);
        if (!IsPlainNumber(inner)) {
            if (nesting >= kMaxNesting) throw EvaluationError{};
            inner = ShortestText(EvaluateText(inner, nesting + 1));
        }
        t.replace(open, close - open + 1, inner);
        from = open + inner.size();
    }
}

void ApplyFunctions(std::string& t) {
    for (const Function& function : kFunctions) {
        for (std::size_t pos; (pos = t.find(function.name)) != std::string::npos;) {
            const std::size_t argument = pos + function.name.size();
            const std::size_t end = RightOperandEnd(t, argument);
            Replace(t, pos, end, function.apply(Operand(t, argument, end)));
        }
    }
}

// n! for the one to four digits before each "!" (none: 0! = 1).
void ApplyFactorials(std::string& t) {
    for (std::size_t pos; (pos = t.find('!')) != std::string::npos;) {
        std::size_t first = pos;
        while (first > 0 && IsDigit(t[first - 1]) && pos - first < 5) --first;
        if (pos - first == 5) throw EvaluationError{};
        const int n = first == pos ? 0 : std::stoi(t.substr(first, pos - first));
        if (n > 170) throw EvaluationError{};
        t.replace(first, pos - first + 1, ShortestText(console::Factorial(n)));
    }
}

void MergeSignPairs(std::string& t) {
    for (std::size_t i = 0; i + 1 < t.size();) {
        if (IsSign(t[i]) && IsSign(t[i + 1])) {
            // "++" and "--" give "+", "-+" gives "-"; "+-" stays for the operand to take.
            if (t[i] == t[i + 1]) {
                t.replace(i, 2, "+");
            } else if (t[i] == '-') {
                t.erase(i + 1, 1);
            } else {
                ++i;
                continue;
            }
            if (i > 0) --i;
            continue;
        }
        ++i;
    }
}

void ApplyPowers(std::string& t) {
    for (std::size_t pos; (pos = t.find('^')) != std::string::npos;) {
        if (pos == 0) throw EvaluationError{};
        ApplyBinary(t, pos, 1, [](double a, double b) { return std::pow(a, b); });
    }
}

// Integer division and remainder of operands rounded to 32 bits.
double IntegerQuotient(double a, double b, bool remainder) {
    const int64_t x = Round32(a);
    const int64_t y = Round32(b);
    if (y == 0) throw EvaluationError{};
    if (remainder) return static_cast<double>(x % y);
    const int64_t q = x / y;
    if (q > INT32_MAX) throw EvaluationError{};
    return static_cast<double>(q);
}

void ApplyProducts(std::string& t) {
    for (;;) {
        const std::size_t symbol = t.find_first_of("*/\\");
        const std::size_t mod = t.find("MOD");
        const std::size_t pos = std::min(symbol, mod);
        if (pos == std::string::npos) return;
        if (pos == 0) throw EvaluationError{};
        if (pos + 1 >= t.size()) return;
        if (pos == mod) {
            ApplyBinary(t, pos, 3, [](double a, double b) { return IntegerQuotient(a, b, true); });
            continue;
        }
        switch (t[pos]) {
            case '*':
                ApplyBinary(t, pos, 1, [](double a, double b) { return a * b; });
                break;
            case '/':
                ApplyBinary(t, pos, 1, [](double a, double b) {
                    if (b == 0) throw EvaluationError{};
                    return a / b;
                });
                break;
            default:
                ApplyBinary(t, pos, 1, [](double a, double b) { return IntegerQuotient(a, b, false); });
                break;
        }
    }
}

// A "+" that is not the first character nor an exponent's sign, or a "-" after a number.
std::size_t FindAdditionOperator(const std::string& t) {
    for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i] == '+' && !IsExponentLetter(t[i - 1])) return i;
        if (t[i] == '-' && EndsMantissa(t[i - 1])) return i;
    }
    return std::string::npos;
}

void ApplySums(std::string& t) {
    for (std::size_t pos; (pos = FindAdditionOperator(t)) != std::string::npos;) {
        if (t[pos] == '+') {
            ApplyBinary(t, pos, 1, [](double a, double b) { return a + b; });
        } else {
            ApplyBinary(t, pos, 1, [](double a, double b) { return a - b; });
        }
    }
}

bool Compare(char op, int order) {
    switch (op) {
        case '=': return order == 0;
        case '>': return order > 0;
        default: return order < 0;
    }
}

template <typename T>
int Order(const T& a, const T& b) {
    return a < b ? -1 : (b < a ? 1 : 0);
}

void ApplyComparisons(std::string& t) {
    for (std::size_t pos; (pos = t.find_first_of("=><")) != std::string::npos;) {
        if (pos == 0) throw EvaluationError{};
        const char op = t[pos];
        if (t[pos - 1] != '"') {
            ApplyBinary(t, pos, 1, [op](double a, double b) { return Compare(op, Order(a, b)) ? -1.0 : 0.0; });
            continue;
        }
        // Quoted strings: "left"op"right". A missing quote lets the string run to the text's edge.
        const std::size_t opening = pos >= 2 ? t.rfind('"', pos - 2) : std::string::npos;
        const std::size_t begin = opening == std::string::npos ? 0 : opening;
        const std::size_t leftFrom = opening == std::string::npos ? 0 : opening + 1;
        const std::string left = t.substr(leftFrom, pos - 1 - leftFrom);
        std::size_t rightFrom = pos + 1;
        if (rightFrom < t.size() && t[rightFrom] == '"') ++rightFrom;
        const std::size_t closing = t.find('"', rightFrom);
        const std::size_t rightTo = closing == std::string::npos ? t.size() : closing;
        const std::string right = t.substr(rightFrom, rightTo - rightFrom);
        const std::size_t end = closing == std::string::npos ? t.size() : closing + 1;
        t.replace(begin, end - begin, Compare(op, Order(left, right)) ? "-1" : "0");
    }
}

void ApplyLogical(std::string& t, std::string_view word) {
    const bool conjunction = word == "AND";
    for (std::size_t pos; (pos = t.find(word)) != std::string::npos;) {
        ApplyBinary(t, pos, word.size(), [conjunction](double a, double b) {
            const int32_t x = Round32(a);
            const int32_t y = Round32(b);
            return static_cast<double>(conjunction ? (x & y) : (x | y));
        });
    }
}

double EvaluateText(std::string t, int nesting) {
    console::RemoveBlanks(t);
    SubstituteConstants(t);
    for (char& c : t) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    if ((!t.empty() && t[0] == '%') || std::count(t.begin(), t.end(), '(') != std::count(t.begin(), t.end(), ')'))
        throw EvaluationError{};
    ResolveParentheses(t, nesting);
    ApplyFunctions(t);
    ApplyFactorials(t);
    MergeSignPairs(t);
    ApplyPowers(t);
    ApplyProducts(t);
    ApplySums(t);
    ApplyComparisons(t);
    ApplyLogical(t, "AND");
    ApplyLogical(t, "OR");
    return ReadNumber(t);
}

}  // namespace

std::string NumberText(double value) { return ShortestText(value); }
std::string NumberText(float value) { return ShortestText(value); }

void Evaluate(std::string& formula, double& result) {
    try {
        result = EvaluateText(formula, 0);
    } catch (const EvaluationError&) {
        result = 0;
        formula.insert(0, 1, '%');
    }
}

}  // namespace fields
