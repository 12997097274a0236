/*
 * Exercises Evaluate, which takes a formula and a result by reference and signals failure by
 * putting "%" in front of the formula text and setting the result to 0. Calc turns that in-place
 * protocol into an Outcome, so tables of formulas can be compared row by row with an expected
 * number and failure flag. Tests that depend on the rewritten text, or that accept either result,
 * call Evaluate directly. The @TODAY tests also depend on the order of evaluations, because the
 * day is held once it has been read.
 */
#include "fields/evaluate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "console/dates.h"
#include "platform/headless.h"

namespace fields {
namespace {

// On failure value holds the 0 that Evaluate wrote, so failed is needed to tell "10/0" from a
// formula that really yields 0, such as "1=2".
struct Outcome {
    double value;
    bool failed;
};

// Takes the formula by value because Evaluate rewrites it, and compares it with a copy afterwards:
// unchanged text means success. Any change must be exactly one added "%", so "10/0" has to become
// "%10/0" with a value of 0.
Outcome Calc(std::string formula) {
    const std::string original = formula;
    // A start value that no test expects: if Evaluate returned without writing a result, 12345
    // would show up as a mismatch, whereas a start value of 0 could pass for a right answer.
    double value = 12345;
    Evaluate(formula, value);
    if (formula == original) return {value, false};
    EXPECT_EQ(formula, "%" + original);
    EXPECT_EQ(value, 0);
    return {value, true};
}

struct Case {
    const char* formula;
    double value;
    bool failed;
};

// The expected value in failing rows, matching the 0 that a failed evaluation leaves behind.
constexpr double kFail = 0;

TEST(Evaluate, Table) {
    // Several rows pin rules that differ from common notation. The sign binds before the power, so
    // "-2^2" is (-2)^2 = 4, and powers group from the left, so "2^3^2" is 8^2 = 64. Integer
    // division truncates toward zero and MOD takes the sign of the left operand. Operands are
    // rounded first, so "7\0.4" divides by 0. True is -1, all bits set, which lets AND and OR work
    // bitwise: "4 OR 1 AND 2" is 4 OR 0 = 4, while the other grouping would give 0.
    const Case cases[] = {
        // Precedence and the ways operands are read.
        {"2+3*4", 14, false},
        {"(2+3)*4", 20, false},
        {"-2^2", 4, false},
        {"2^3^2", 64, false},
        {"7\\2", 3, false},
        {"7 MOD 2", 1, false},
        {"-7\\2", -3, false},
        {"-7 MOD 2", -1, false},
        {"2.5\\1", 2, false},  // 2.5 rounds to the even 2
        {"3.5\\1", 4, false},
        {"10-2-3", 5, false},
        {"2*-3", -6, false},
        {"3--2", 5, false},
        {"3-(-2)", 5, false},
        {"1-2*-3", 7, false},
        {"1E3+1", 1001, false},
        {"1.5E+2*2", 300, false},
        {"2E-1*10", 2, false},
        {"1D2+1", 101, false},
        {"((((5))))", 5, false},
        {"(+5)", 5, false},
        {"2^(1+1)", 4, false},
        {"2^-1", 0.5, false},
        {"8/4/2", 1, false},
        {"1 0 + 1", 11, false},  // blanks go before anything else
        // Functions, factorials, constants.
        {"SIN0", 0, false},
        {"SIN(0)", 0, false},
        {"2*SQR16", 8, false},
        {"SQR(9)+1", 4, false},
        {"ABS-3", 3, false},
        {"ABS(2-5)", 3, false},
        {"NOT0", -1, false},
        {"NOT 5", -6, false},
        {"CLG1000", 3, false},
        {"LOG(EXP(2))", 2, false},
        {"5!", 120, false},
        {"0!", 1, false},
        {"2*3!", 12, false},
        {"PI", 3.141592653589793, false},
        {"pi", 0, false},
        {"2*PI", 2 * 3.141592653589793, false},
        {"e", 2.718281828459045, false},
        {"LOGe", 1, false},
        // Comparisons and logic.
        {"1=1", -1, false},
        {"1=2", 0, false},
        {"3>4", 0, false},
        {"4>3", -1, false},
        {"3<4", -1, false},
        {"\"ABC\"<\"ABD\"", -1, false},
        {"\"ABC\"=\"ABC\"", -1, false},
        {"\"abc\"=\"ABC\"", -1, false},  // the text is upper-cased first
        {"\"B\">\"ABC\"", -1, false},
        {"\"A B\"=\"AB\"", 0, false},  // blanks inside quotes stay
        {"3>4 OR 1", 1, false},
        {"6 AND 3", 2, false},
        {"1=1 AND 2=2", -1, false},
        {"4 OR 1 AND 2", 4, false},  // AND before OR
        {"1+1=2", -1, false},
        // Errors.
        {"10/0", kFail, true},
        {"7\\0", kFail, true},
        {"7\\0.4", kFail, true},
        {"7 MOD 0", kFail, true},
        {"171!", kFail, true},
        {"10000!", kFail, true},
        {"LOG0", kFail, true},
        {"LOG-1", kFail, true},
        {"CLG0", kFail, true},
        {"SQR-1", kFail, true},
        {"(1+2", kFail, true},
        {"1+2)", kFail, true},
        {")1+2(", kFail, true},
        {"(1/0)+1", kFail, true},
        {"%5", kFail, true},
        {"*5", kFail, true},
        {"^2", kFail, true},
        {"=1", kFail, true},
        {"MOD 3", kFail, true},
        // Values beyond a double, and arguments outside a function's domain.
        {"1E400", kFail, true},
        {"1E308*10", kFail, true},
        {"EXP(1000)", kFail, true},
        {"ARCSIN2", kFail, true},
        {"ARCCOSH0.5", kFail, true},
        {"ARCTANH1", kFail, true},
        {"COT0", kFail, true},
        {"CSCH0", kFail, true},
        {"ARCSEC0.5", kFail, true},
        {"ARCSECH-0.5", kFail, true},
        {"ARCCOTH0.5", kFail, true},
        {"(-8)^(1/3)", kFail, true},
        {"0^-1", kFail, true},
        // Beyond 32 bits for the integer and logical operators.
        {"NOT 1E20", kFail, true},
        {"NOT 2147483647", -2147483648.0, false},
        {"1E10\\2", kFail, true},
        {"5 AND 1E10", kFail, true},
        {"1E10 OR 1", kFail, true},
        {"(0-2147483648)\\(0-1)", kFail, true},
        // Tiny values read as 0.
        {"1E-400+1", 1, false},
        // Malformed text without operators gives its leading number.
        {"", 0, false},
        {"ABC", 0, false},
        {"12ABC", 12, false},
        {"5*", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.formula);
        const Outcome got = Calc(c.formula);
        EXPECT_EQ(got.failed, c.failed);
        // The tolerance is relative for large results and absolute for small ones: an expected
        // 1001 allows about 1e-9, and an expected 0 still allows 1e-12.
        EXPECT_NEAR(got.value, c.value, 1e-12 * std::max(1.0, std::fabs(c.value)));
    }
}

TEST(Evaluate, ArctanhOfAHalf) { EXPECT_NEAR(Calc("ARCTANH(.5)").value, 0.549306144334, 1e-9); }

// The second call receives the text as the first one left it, "%10/0". A leading "%" is itself an
// error, so the mark is added again and the failure cannot turn into a number on re-evaluation.
TEST(Evaluate, MarkedFormulaKeepsFailing) {
    std::string formula = "10/0";
    double value = 1;
    Evaluate(formula, value);
    Evaluate(formula, value);
    EXPECT_EQ(formula, "%%10/0");
    EXPECT_EQ(value, 0);
}

TEST(Evaluate, TodayIsFixedAtTheFirstEvaluationAndUsableAsAnOperand) {
    const double today = Calc("@TODAY").value;
    // The day is a whole number with no time-of-day fraction, which also lets the arithmetic below
    // be compared for exact equality.
    EXPECT_EQ(today, std::floor(today));
    EXPECT_GT(today, 0);
    EXPECT_EQ(Calc("2*@TODAY").value, 2 * today);
    EXPECT_EQ(Calc("@TODAY-@TODAY").value, 0);
    EXPECT_EQ(Calc("(@TODAY)+1").value, today + 1);
    // Inside quotes it is not replaced.
    EXPECT_EQ(Calc("\"@TODAY\"=\"@TODAY\"").value, -1);
}

// The day comes from the machine's clock, once for the run: a later midnight does not move it.
TEST(Evaluate, TodayIsTheMachineClocksDay) {
    // Declaration order matters: the scope is built from the backend and the clock and, being
    // declared last, is destroyed first, while both still exist.
    platform::FakeClock clock({2026, 3, 14, 23, 59, 0, 0});
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    const double today = Calc("@TODAY").value;
    EXPECT_EQ(today, console::DateToDays("03-14-2026"));
    // The clock moves from a minute before midnight to a minute after it. The evaluation above
    // must come first, since it is the one that fixes the day the next line expects to see again.
    clock.set({2026, 3, 15, 0, 1, 0, 0});
    EXPECT_EQ(Calc("@TODAY").value, today);
}

TEST(Evaluate, ConstantReplacementStopsAtAQuotedOccurrence) {
    // Before the quoted PI the name is replaced; after it, it stays a word that reads as 0.
    EXPECT_NEAR(Calc("PI+0*(\"PI\"=\"PI\")").value, 3.141592653589793, 1e-15);
    // The comparison gives -1, times 2 is -2, and the trailing PI adds 0. Had it been replaced,
    // the result would be about 1.14.
    EXPECT_EQ(Calc("(\"PI\"=\"PI\")*2+PI").value, -2);
}

// Every function against the C library's value of the function it denotes.
TEST(Evaluate, FunctionsMatchTheLibrary) {
    // This is pi/2 rounded to single precision, about 4.4e-8 too large, so -2 * kHalfPi misses -pi
    // by about 8.7e-8, which fits the 1e-7 tolerance of the ARCCSC row but not 1e-12. It must stay
    // constexpr: the lambda there reads it without a capture, and a capturing lambda would not
    // convert to the function pointer in Fn.
    constexpr double kHalfPi = 1.57079637050629;
    struct Fn {
        const char* name;
        double (*expected)(double);
        // Arguments must lie inside the function's domain, because the loop below expects every
        // evaluation to succeed. That is why rows such as COT and CSCH leave out 0.
        std::vector<double> args;
        double tolerance;
    };
    // Inverse reciprocal functions are expected through the reciprocal argument: ARCSECH of 0.5 is
    // acosh(2), about 1.317. The argument 800 for TANH and COTH checks that the result stays 1
    // although e^800 exceeds a double. NOT rounds halves to even, so 2.5 becomes 2 and gives -3,
    // and its tolerance of 0 demands equality.
    const Fn fns[] = {
        {"ARCSINH", [](double x) { return std::asinh(x); }, {-20, -0.5, 0, 0.7, 3}, 1e-12},
        {"ARCCOSH", [](double x) { return std::acosh(x); }, {1, 1.5, 10}, 1e-12},
        {"ARCTANH", [](double x) { return std::atanh(x); }, {-0.9, 0, 0.5}, 1e-12},
        {"ARCSECH", [](double x) { return std::acosh(1 / x); }, {0.1, 0.5, 1}, 1e-12},
        {"ARCCSCH", [](double x) { return std::asinh(1 / x); }, {-2, 0.5, 4}, 1e-12},
        {"ARCCOTH", [](double x) { return std::atanh(1 / x); }, {-3, 1.5, 10}, 1e-12},
        {"ARCSIN", [](double x) { return std::asin(x); }, {-1, -0.3, 0, 0.8, 1}, 1e-12},
        {"ARCCOS", [](double x) { return std::acos(x); }, {-1, -0.3, 0, 0.8, 1}, 1e-7},
        {"ARCSEC", [](double x) { return std::acos(1 / x); }, {-4, -1, 1, 2, 10}, 1e-7},
        // Positive arguments give the principal value; negative ones lie in -pi..-pi/2.
        {"ARCCSC", [](double x) { return x > 0 ? std::asin(1 / x) : -2 * kHalfPi - std::asin(1 / x); },
         {-3, -1.5, 1.5, 2, 5}, 1e-7},
        {"ARCCOT", [](double x) { return std::atan(1 / x); }, {0.5, 1, 7}, 1e-12},
        {"SINH", [](double x) { return std::sinh(x); }, {-2, 0, 0.5, 3}, 1e-12},
        {"TANH", [](double x) { return std::tanh(x); }, {-2, 0, 0.5, 800}, 1e-12},
        {"SECH", [](double x) { return 1 / std::cosh(x); }, {-2, 0, 0.5, 3}, 1e-12},
        {"CSCH", [](double x) { return 1 / std::sinh(x); }, {-2, 0.5, 3}, 1e-12},
        {"COTH", [](double x) { return 1 / std::tanh(x); }, {-2, 0.5, 800}, 1e-12},
        {"SEC", [](double x) { return 1 / std::cos(x); }, {-1, 0, 0.5, 2}, 1e-12},
        {"CSC", [](double x) { return 1 / std::sin(x); }, {-1, 0.5, 2}, 1e-12},
        {"COT", [](double x) { return 1 / std::tan(x); }, {-1, 0.5, 2}, 1e-12},
        {"SIN", [](double x) { return std::sin(x); }, {-1, 0, 0.5, 3}, 1e-12},
        {"COS", [](double x) { return std::cos(x); }, {-1, 0, 0.5, 3}, 1e-12},
        {"TAN", [](double x) { return std::tan(x); }, {-1, 0, 0.5, 3}, 1e-12},
        {"ATN", [](double x) { return std::atan(x); }, {-1, 0, 0.5, 30}, 1e-12},
        {"LOG", [](double x) { return std::log(x); }, {0.25, 1, 100}, 1e-12},
        {"EXP", [](double x) { return std::exp(x); }, {-3, 0, 1, 10}, 1e-12},
        {"SQR", [](double x) { return std::sqrt(x); }, {0, 2, 1e6}, 1e-12},
        {"CLG", [](double x) { return std::log10(x); }, {0.01, 2, 1000}, 1e-12},
        {"ABS", [](double x) { return std::fabs(x); }, {-2.5, 0, 3}, 1e-12},
        {"NOT", [](double x) { return static_cast<double>(~static_cast<int>(std::nearbyint(x))); },
         {-3, 0, 2.5, 7}, 0},
    };
    for (const Fn& fn : fns) {
        for (const double x : fn.args) {
            // The argument goes through NumberText so that the evaluator reads the same double
            // that is passed to expected; rounded digits would add an error of their own.
            const std::string formula = std::string(fn.name) + "(" + NumberText(x) + ")";
            SCOPED_TRACE(formula);
            const Outcome got = Calc(formula);
            const double want = fn.expected(x);
            EXPECT_FALSE(got.failed);
            EXPECT_NEAR(got.value, want, fn.tolerance * std::max(1.0, std::fabs(want)));
        }
    }
}

TEST(Evaluate, NumberTextReadsBackExactly) {
    for (const double v : {0.1, 1.0 / 3, -2.5e-7, 123456789012345678.0, 1e300, -0.0, 6.02214076e23}) {
        const std::string text = NumberText(v);
        // The exponent letter has to be the capital E, since a lower-case "e" in a formula is the
        // constant 2.718...
        EXPECT_EQ(text.find_first_not_of("0123456789.-+E"), std::string::npos) << text;
        // Zero is compared by value, so the sign of -0.0 is not required to survive.
        EXPECT_EQ(Calc(text).value, v == 0 ? 0 : v) << text;
    }
    EXPECT_EQ(NumberText(1e20), "1E+20");
    // Widened to double, 0.1f is 0.10000000149011612; the expected text shows that a float gets
    // the digits that suit its own precision.
    EXPECT_EQ(NumberText(0.1f), "0.1");
}

// Whatever the text, the evaluator ends with a number or the mark, inside the text's bounds.
TEST(Evaluate, ArbitraryTextAlwaysEnds) {
    // Besides digits and operators, the letters can form words such as AND, OR, MOD and PI, and
    // stray quotes and "%" produce unbalanced and marked texts.
    const std::string alphabet = "0123456789.+-*/\\^()!=<>\" EDMODANDORSINPIe@TODAYXABS%";
    // The fixed seed yields the same sequence on every run, so a failing text can be reproduced.
    std::mt19937 random(7);
    for (int n = 0; n < 20000; ++n) {
        // Lengths run from 0 to 39, so empty formulas are included.
        std::string formula(random() % 40, ' ');
        for (char& c : formula) c = alphabet[random() % alphabet.size()];
        double value = 0;
        Evaluate(formula, value);
        // Success and failure are both accepted here; infinity and NaN are not.
        EXPECT_TRUE(std::isfinite(value)) << formula;
    }
    // The brackets balance and the inner sum is valid, so the expected failure comes from the
    // depth alone; the four levels in the table above do evaluate.
    std::string deep = std::string(5000, '(') + "1+1" + std::string(5000, ')');
    EXPECT_TRUE(Calc(deep).failed);
    // Length without nesting must not fail: 2000 terms of "1+" and the closing "1" add up to 2001.
    std::string long_sum;
    for (int n = 0; n < 2000; ++n) long_sum += "1+";
    EXPECT_EQ(Calc(long_sum + "1").value, 2001);
}

}  // namespace
}  // namespace fields
