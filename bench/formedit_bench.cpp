// Figures for the form edit loop: CPU per key while typing through a form of 20 mixed fields,
// each key one call with its screen writes, field stores and recalculation.
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/video.h"
#include "fields/qscalc.h"
#include "forms/formedit.h"
#include "platform/headless.h"

using namespace forms;

namespace {

// One row gives both a field's definition and the keys typed into it, so the form and its script
// cannot fall out of step.
struct FieldRow {
    FieldType type;
    int width, recordLen, decimals;
    const char* name;
    const char* typed;  // ends with a Tab where the field does not move on by itself
};

// Row order is field order: row 0 becomes field 1. The figures printed at the end pick fields 6,
// 9, 14 and 20 by number (PHONE, BORN, TOTAL and REMARK), so a row put in or moved changes what
// they show.
const FieldRow kFields[] = {
    {FieldType::Text, 26, 26, 0, "NAME", "Jane Q Client\t"},
    {FieldType::Text, 26, 26, 0, "STREET", "12 Main Street\t"},
    {FieldType::Capitalised, 20, 20, 0, "CITY", "springfield\t"},
    {FieldType::UpperText, 2, 2, 0, "STATE", "il"},
    {FieldType::Zip, 10, 9, 0, "ZIP", "627011234"},
    {FieldType::Phone, 14, 10, 0, "PHONE", "2175551234"},
    {FieldType::Phone, 14, 10, 0, "FAX", "2175554321"},
    {FieldType::SocialSecurity, 11, 9, 0, "SSN", "123456789"},
    {FieldType::Date, 10, 2, 0, "BORN", "030793"},
    {FieldType::Date, 10, 2, 0, "SINCE", "121599"},
    {FieldType::Toggle, 1, 1, 0, "ACTIVE", "y"},
    {FieldType::Integer, 6, 2, 0, "QTY", "12\t"},
    {FieldType::Double, 10, 8, 2, "PRICE", "45.5\t"},
    {FieldType::Double, 12, 8, 2, "TOTAL", ""},
    {FieldType::Money, 12, 8, 2, "FEE", "1250.75\t"},
    {FieldType::Long, 8, 4, 0, "HOURS", "1234\t"},
    {FieldType::Text, 30, 30, 0, "EMAIL", "jane@example.com\t"},
    {FieldType::Capitalised, 26, 26, 0, "CONTACT", "john smith\t"},
    {FieldType::Text, 10, 10, 0, "CODE", "AB-1234\t"},
    {FieldType::Text, 40, 40, 0, "REMARK", "a short remark\t"},
};

}  // namespace

int main() {
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    int present = 0;
    console::MouseReset(present);

    // Both tables start with entry 0, which stands for the form as a whole; the fields are added
    // behind it from 1.
    FieldDefTable defs(1);
    FieldTextTable texts(1);
    int row = 2;
    for (const FieldRow& field : kFields) {
        FieldDef def;
        def.setFieldType(field.type);
        def.setRow(row++);
        def.setLeftCol(20);
        // The right column is inclusive: a width of 26 from column 20 ends at 45.
        def.setRightCol(20 + field.width - 1);
        def.setRecordLen(field.recordLen);
        def.setDecimals(field.decimals);
        def.setName(field.name);
        def.setChoiceChars("Y N");
        def.setLowLimit(-1e9);
        def.setHighLimit(1e9);
        // Dates are stored in two bytes, so the wide limits set above give way to a range that
        // fits 16 bits.
        if (field.type == FieldType::Date) {
            def.setLowLimit(-29219);
            def.setHighLimit(31368);
        }
        // A row with nothing typed is TOTAL, filled by its formula. Protecting it matters to the
        // script, which goes from PRICE straight to the keys for FEE.
        if (*field.typed == '\0') def.setProtect(1);
        defs.push_back(def);
        texts.push_back({});
    }
    defs[0].setFieldCount(static_cast<int>(defs.size()) - 1);
    ComputeRecordPositions(defs, 0);
    // A second loop, because the formula names QTY and PRICE and their definitions must be in the
    // table first. Field k comes from row k - 1.
    for (size_t k = 1; k < defs.size(); ++k) {
        if (std::string(kFields[k - 1].name) != "TOTAL") continue;
        texts[k].formula = "QTY*PRICE";
        fields::CompileFormula(texts[k].formula, defs);
    }
    std::string keys;
    for (const FieldRow& field : kFields) keys += field.typed;

    const int rounds = 2000;
    long calls = 0;
    // Processor time rather than wall time, so time spent asleep or on other processes does not
    // count.
    const std::clock_t start = std::clock();
    for (int r = 0; r < rounds; ++r) {
        // Each pass types into empty fields; text left from the pass before would change the work
        // done per key.
        for (size_t k = 1; k < texts.size(); ++k) texts[k].value.clear();
        FormEditState state;
        state.insertMode = -1;
        menus::ScreenSetup setup;
        int16_t action = kFormStart;
        // The starting call is made before any key is queued. Its time is in the total, but it is
        // not counted in calls.
        EditForm(texts, defs, state, setup, action);
        backend.text(keys);
        // One EditForm call per turn until the queued keys are used up. The state, setup and
        // action carry over between calls, so they must outlive this loop.
        while (!backend.scriptDone()) {
            EditForm(texts, defs, state, setup, action);
            ++calls;
        }
    }
    const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
    std::printf("form edit loop, %zu fields, %zu keys a pass, %d passes\n", std::size(kFields), keys.size(), rounds);
    // The divisor is the number of calls: 1 second over 400,000 calls would show as 2.50 us.
    std::printf("  CPU per key (display, stores and recalculation included): %.2f us\n", seconds * 1e6 / calls);
    // A check that the script reached the fields meant for it: with QTY 12 and PRICE 45.5, TOTAL
    // should come to 546.
    std::printf("  last pass: %s|%s|%s|%s\n", texts[6].value.c_str(), texts[9].value.c_str(), texts[14].value.c_str(),
                texts[20].value.c_str());
    return 0;
}
