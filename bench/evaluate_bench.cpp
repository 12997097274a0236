// Time to evaluate a long formula, and to recalculate a chain of calculated fields.
#include <chrono>
#include <cstdio>
#include <string>

#include "fields/evaluate.h"
#include "fields/qscalc.h"
#include "formmodel/fieldconvert.h"
#include "platform/headless.h"

namespace {

// Times the whole loop and divides, so one run may be far shorter than a clock tick: 20,000 runs
// in 50 ms give 2.5 us. The loop's own cost is included, and runs must be above zero.
template <typename Work>
double MicrosecondsPerRun(int runs, Work work) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) work();
    const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / runs;
}

// Counts by characters, not by parsing: the sign in "ABS(-3)" counts as an operator, "<>" would
// count as two, and NOT is not counted. MOD is counted at its M, so "(12 MOD 5)*2" gives 2. Near
// the end of the text compare() takes the shorter rest, which cannot match.
int CountOperators(const std::string& formula) {
    int count = 0;
    for (std::size_t i = 0; i < formula.size(); ++i) {
        if (std::string("+-*/\\^=<>").find(formula[i]) != std::string::npos) ++count;
        if (formula.compare(i, 3, "MOD") == 0) ++count;
    }
    return count;
}

}  // namespace

int main() {
    const std::string formula =
        "(1+2)*3-SIN(0.5)/4+SQR(16)^2-(7\\2)*ABS(-3)+LOG(10)*(2-1)/(3+4)+EXP(1)-COS(0)*5"
        "+(12 MOD 5)*(ARCTANH(.5)+TANH(1))-(2^3^2)/(64+0)+CLG(1000)*(5-4)-ATN(1)*4+(9-8)*(7-6)"
        "+NOT(0)*(1+1)+1";
    double result = 0;
    const double evalUs = MicrosecondsPerRun(20000, [&] {
        // A fresh copy for each run, so every evaluation starts from the full formula. The copying
        // is part of the time shown.
        std::string text = formula;
        fields::Evaluate(text, result);
    });
    std::printf("evaluate: %d operators, result %.10g: %.2f us per evaluation\n", CountOperators(formula), result,
                evalUs);

    // A and ten fields each computed from the one before it.
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    constexpr int kChain = 10;
    // Entry 0 holds the form's totals, entry 1 is A and entries 2 to 11 are F1 to F10, hence two
    // more than the chain's length.
    forms::FieldDefTable defs(kChain + 2);
    forms::FieldTextTable texts(kChain + 2);
    defs[0].setFieldCount(kChain + 1);
    for (int k = 1; k <= kChain + 1; ++k) {
        forms::FieldDef& def = defs[static_cast<std::size_t>(k)];
        def.setName(k == 1 ? "A" : "F" + std::to_string(k - 1));
        def.setFieldType(forms::FieldType::Double);
        def.setRecordLen(8);
        def.setRow(k + 1);
        def.setLeftCol(10);
        def.setRightCol(21);
        def.setDecimals(2);
        def.setLowLimit(-1e12);
        def.setHighLimit(1e12);
    }
    // Comes after the loop that sets the record lengths and before the buffer below is sized from
    // the total.
    forms::ComputeRecordPositions(defs, 0);
    forms::RecordBuffer(texts) = std::string(static_cast<std::size_t>(defs[0].recordLength()), ' ');
    for (int k = 1; k <= kChain + 1; ++k) {
        texts[static_cast<std::size_t>(k)].value = std::string(12, ' ');
        if (k > 1) {
            std::string& f = texts[static_cast<std::size_t>(k)].formula;
            // Entry 2 gets "A*1.01+1" and entry 3 gets "F1*1.01+1". The names must already stand
            // in defs when a formula is compiled, which is why the definitions have a loop of
            // their own.
            f = (k == 2 ? std::string("A") : "F" + std::to_string(k - 2)) + "*1.01+1";
            fields::CompileFormula(f, defs);
        }
    }
    // Right-aligned in 12 characters, the width of columns 10 to 21.
    texts[1].value = "         100";
    int error = 0;
    forms::StoreField(1, texts, defs, error);
    // A stays at 100, so every run repeats the same work: F1 becomes 102, F2 104.02, and so on
    // down the chain.
    const double chainUs = MicrosecondsPerRun(5000, [&] { fields::RecalculateFields(0, 1, defs, texts); });
    std::printf("recalculate: chain of %d fields, last %s: %.2f us per recalculation\n", kChain,
                texts[kChain + 1].value.c_str(), chainUs);
    return 0;
}
