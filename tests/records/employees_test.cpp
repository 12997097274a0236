#include "records/employees.h"

#include <cmath>
#include <limits>
#include <string>

#include "console/dates.h"
#include "formmodel/lebytes.h"
#include "formmodel/recordslot.h"
#include "platform/errors.h"
#include "tests/forms/screen_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace records {
namespace {

namespace scan = platform::scan;
using shell::testing::Message;

constexpr size_t kLength = kEmployeeRecordLength;
constexpr uint64_t kBlankRate = forms::kBlankDoubleBits;

// The EMPLOY form with the stored kinds and widths of an employee record.
std::string EmployeeFields() {
    std::string fields = "MARK Text 3 77 - - -1 - - - - -\n"
                         "EMPLOYEE UpperText 4 19-22 - - - - - - - -\n"
                         "HIRED Date 4 40-49 - - - - - - - -\n"
                         "NAME Text 5 19-42 - - - - - - - -\n"
                         "STREET Text 6 19-43 - - - - - - - -\n"
                         "CITY Capitalised 7 19-32 - - - - - - - -\n"
                         "STATE UpperText 7 41-42 - - - - - - - -\n"
                         "ZIP NumericText 7 51-59 - - - - - - - -\n"
                         "SSN SocialSecurity 8 19-29 - - - - - - - -\n"
                         "BORN Date 8 40-49 - - - - - - - -\n"
                         "LEFT Date 8 66-75 - - - - - - - -\n";
    for (int slot = 1; slot <= 8; ++slot) {
        const std::string row = std::to_string(10 + slot), n = std::to_string(slot);
        fields += "RATE" + n + " Money " + row + " 10-21 - 2 - - 0 99999 - -\n";
        fields += "DESC" + n + " Text " + row + " 26-50 - - - - - - - -\n";
        fields += "CODE" + n + " UpperText " + row + " 53-54 - - - - - - - -\n";
    }
    return fields;
}

std::vector<forms::testing::TestForm> EmployeeForms() {
    static const std::string fields = EmployeeFields();
    return {
        shell::testing::Backdrop(),
        {.name = "EMPLOY", .top = 2, .left = 2, .bottom = 22, .right = 79, .fill = ' ', .attribute = 0x1F,
         .fields = fields.c_str()},
        Message("SAVENOW", shell::testing::kYesNo, 's'),
        Message("DELETE", shell::testing::kYesNo, 'd'),
        Message("DELETED", shell::testing::kOk, 'x'),
        Message("NOELOO", shell::testing::kOk, 'n'),
        Message("EMPEX", shell::testing::kOk, 'e'),
        Message("RECLIM", shell::testing::kOk, 'r'),
    };
}

struct Slot {
    int number;
    double rate;
    std::string code, description;
};

struct Employee {
    std::string id, name;
    int16_t hired = forms::kBlankDate;
    std::string ssn = std::string(9, ' ');
    std::vector<Slot> slots = {};
    char mark = ' ';
};

void PutRate(std::string& record, int slot, double rate) {
    forms::PutDouble(reinterpret_cast<uint8_t*>(record.data() + RateSlotAt(slot) + kSlotRateAt), rate);
}

// A record as the EMPLOY form stores one with only these fields filled in.
std::string Record(const Employee& employee) {
    std::string record(kLength, ' ');
    record[0] = employee.mark;
    for (const size_t date : {5, 90, 92}) forms::PutInt16(reinterpret_cast<uint8_t*>(&record[date]), forms::kBlankDate);
    forms::PutInt16(reinterpret_cast<uint8_t*>(&record[5]), employee.hired);
    record.replace(kEmployeeIdAt, employee.id.size(), employee.id);
    record.replace(kEmployeeNameAt, employee.name.size(), employee.name);
    record.replace(81, 9, employee.ssn);
    for (int slot = 1; slot <= kRateSlotCount; ++slot) PutRate(record, slot, std::bit_cast<double>(kBlankRate));
    for (const Slot& slot : employee.slots) {
        PutRate(record, slot.number, slot.rate);
        record.replace(RateSlotAt(slot.number) + kSlotDescriptionAt, slot.description.size(), slot.description);
        record.replace(RateSlotAt(slot.number) + kSlotCodeAt, slot.code.size(), slot.code);
    }
    return record;
}

std::string Records(const std::vector<Employee>& employees) {
    std::string file;
    for (const Employee& employee : employees) file += Record(employee);
    return file;
}

// A 34-byte index entry as the file holds it.
std::string Entry(int32_t record, const std::string& id, const std::string& name) {
    std::string entry(4, '\0');
    forms::PutInt32(reinterpret_cast<uint8_t*>(entry.data()), record);
    return entry + (id + "    ").substr(0, 4) + (name + std::string(26, ' ')).substr(0, 26);
}

std::string WorkCodes() {
    std::string file;
    for (const char* code : {"01Individual Returns", "02Business Returns", "03Bookkeeping", "08Clerical Work"})
        file += ' ' + (std::string(code) + std::string(25, ' ')).substr(0, 25);
    return file;
}

class EmployeeScreenTest : public forms::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Build(EmployeeForms());
        Write("WORKCO.DB", WorkCodes());
    }
    void run() {
        ScreenTest::run("EMPLOY", [](forms::FormScreen& screen) { EmployeeScreen(screen); });
    }
    // Runs the keys so far, which leave the screen open, and looks at it.
    void runOpen() {
        EXPECT_THROW(run(), platform::ScriptExhausted);
        platform::files().closeAll();
    }
    void tabs(int n) {
        for (int i = 0; i < n; ++i) tab();
    }
    // From the identifier field: identifier, name, then rate and code of the slots given; F3.
    void typeEmployee(const std::string& id, const std::string& name, const std::vector<Slot>& slots = {}) {
        chars(id);
        if (id.size() < 4) tab();
        tab();  // over the date hired
        chars(name);
        int field = 4;
        for (const Slot& slot : slots) {
            const int rate = 12 + 3 * (slot.number - 1);
            tabs(rate - field);
            chars(std::to_string(slot.rate));
            tabs(2);
            chars(slot.code);  // two characters fill the field: on to the next
            field = rate + 3;
        }
        key(scan::kF3);
    }
    // The employee chosen as entry n of the list (1 = first in name order).
    void choose(int n) {
        key(scan::kF5);
        for (int i = 1; i < n; ++i) key(scan::kDown);
        chars("\r");
    }
    std::string text(int field) const { return texts.at(static_cast<size_t>(field)).value; }
    // What the screen shows at a row from a column on (1-based), count glyphs.
    std::string shown(int row, int column, size_t count) const {
        return platform::HeadlessBackend::RowText(machine, row).substr(static_cast<size_t>(column - 1), count);
    }
};

TEST_F(EmployeeScreenTest, AFirstEmployeeWithThreeRatesIsRecordOneWithOneEntry) {
    key(scan::kF5);
    answer('\r');  // NOELOO
    typeEmployee("J1", "Jones, Mary", {{1, 45.5, "01", ""}, {3, 60, "03", ""}, {8, 12.25, "08", ""}});
    esc();
    run();
    EXPECT_EQ(Read("EMPLOY.DB"), Record({.id = "J1", .name = "Jones, Mary",
                                         .slots = {{1, 45.5, "01", "Individual Returns     "},
                                                   {3, 60, "03", "Bookkeeping"},
                                                   {8, 12.25, "08", "Clerical Work"}}}));
    EXPECT_EQ(Read("EMPLOY.NDX"), Entry(1, "J1", "Jones, Mary"));
    const auto rates = EmployeeRates(Read("EMPLOY.DB"));
    EXPECT_EQ(rates[2], 60.0);
    EXPECT_EQ(std::bit_cast<uint64_t>(rates[1]), kBlankRate);
}

TEST_F(EmployeeScreenTest, OpeningWritesTheIndexInNameOrderAndKeepsTheTailOfALongerOne) {
    Write("EMPLOY.DB", Records({{.id = "Y1", .name = "Young"}, {.id = "A1", .name = "adams"},
                                {.id = "B1", .name = "Baker", .mark = '!'}}));
    Write("EMPLOY.NDX", std::string(34 * 5 + 7, 'x'));
    typeEmployee("C1", "Cole");
    esc();
    run();
    EXPECT_EQ(Read("EMPLOY.NDX"), Entry(3, "B1", "Baker") + Entry(4, "C1", "Cole") + Entry(1, "Y1", "Young") +
                                      Entry(2, "A1", "adams") + std::string(34 + 7, 'x'));
}

TEST_F(EmployeeScreenTest, SavingAFoundEmployeeRewritesItInPlaceAndMovesItsEntry) {
    const std::string file = Records({{.id = "A1", .name = "Able"}, {.id = "B1", .name = "Brown"}});
    Write("EMPLOY.DB", file);
    choose(1);  // Able
    tabs(2);
    chars("Zimmer");
    key(scan::kDel);
    key(scan::kF3);
    // The one found before is forgotten by the save: a new one is appended.
    typeEmployee("C1", "Carter");
    esc();
    run();
    EXPECT_EQ(Read("EMPLOY.DB"), Record({.id = "A1", .name = "Zimmer"}) + file.substr(kLength) +
                                     Record({.id = "C1", .name = "Carter"}));
    EXPECT_EQ(Read("EMPLOY.NDX"), Entry(2, "B1", "Brown") + Entry(3, "C1", "Carter") + Entry(1, "A1", "Zimmer"));
}

// Esc leaves F5's list with nothing taken. Taking an employee over unsaved changes offers them
// for saving first; taking the very employee just saved shows it as saved, its rates included,
// so that the next save keeps them.
TEST_F(EmployeeScreenTest, EscTakesNothingFromTheListAndTakingAnEmployeeOffersTheChangesFirst) {
    Write("EMPLOY.DB", Records({{.id = "A1", .name = "Able", .slots = {{1, 45.5, "01", "Individual Returns"}}},
                                {.id = "B1", .name = "Brown"}}));
    choose(2);  // Brown
    tabs(2);
    chars("Browning");
    key(scan::kF5);
    esc();  // nothing taken: Browning stays typed
    choose(1);
    answer('N');  // SAVENOW: Browning dropped, Able taken
    tabs(8);      // from the name to the rate of slot 1
    chars("50");
    choose(1);    // Able again, over the changed rate
    answer('Y');  // saved in place first
    key(scan::kF4);
    esc();
    run();
    EXPECT_EQ(Read("EMPLOY.DB"), Records({{.id = "A1", .name = "Able", .slots = {{1, 50, "01", "Individual Returns"}}},
                                          {.id = "B1", .name = "Brown"}}));
    EXPECT_EQ(text(4).substr(0, 4), "Able");
    EXPECT_EQ(text(12), "      $50.00");
}

TEST_F(EmployeeScreenTest, NewAfterFindingStartsAFreshEmployeeAndLeavesTheFoundOneAlone) {
    const std::string file = Records({{.id = "A1", .name = "Able", .slots = {{2, 30, "02", "Business Returns"}}}});
    Write("EMPLOY.DB", file);
    choose(1);
    key(scan::kF2);
    typeEmployee("N1", "Newman");
    esc();
    run();
    EXPECT_EQ(Read("EMPLOY.DB"), file + Record({.id = "N1", .name = "Newman"}));
}

TEST_F(EmployeeScreenTest, AFoundEmployeeShowsItsDatesNumberAndRates) {
    struct Case {
        Employee employee;
        int field;
        std::string shown;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {{.id = "J1", .name = "Jones", .hired = static_cast<int16_t>(console::DateToDays("06-15-1955"))}, 3, "06-15-1955"},
        {{.id = "J1", .name = "Jones", .hired = console::kLastDay - 1}, 3, "11-16-2065"},
        {{.id = "J1", .name = "Jones"}, 3, "  -  -19  "},
        {{.id = "J1", .name = "Jones", .hired = console::kFirstDay}, 3, "  -  -19  "},  // outside the shown range
        {{.id = "J1", .name = "Jones", .ssn = "123456789"}, 9, "123-45-6789"},
        {{.id = "J1", .name = "Jones"}, 9, "   -  -    "},
        {{.id = "J1", .name = "Jones", .slots = {{1, 45.5, "01", ""}}}, 12, "      $45.50"},
        {{.id = "J1", .name = "Jones", .slots = {{2, 0, "02", ""}}}, 15, "            "},
        {{.id = "J1", .name = "Jones", .slots = {{3, -5, "03", ""}}}, 18, "            "},
        {{.id = "J1", .name = "Jones"}, 21, "            "},  // blank
        {{.id = "J1", .name = "Jones", .slots = {{5, nan, "05", ""}}}, 24, "            "},
        {{.id = "J1", .name = "Jones", .slots = {{8, inf, "08", ""}}}, 33, "            "},
    };
    for (const Case& c : cases) {
        // Another employee with every field filled is shown first.
        Write("EMPLOY.DB", Record(c.employee) +
                               Record({.id = "F1", .name = "Full", .hired = 100, .ssn = "999999999",
                                       .slots = {{1, 1, "", ""}, {2, 2, "", ""}, {3, 3, "", ""}, {5, 5, "", ""},
                                                 {8, 8, "", ""}}}));
        choose(1);  // Full
        choose(2);  // Jones
        runOpen();
        EXPECT_EQ(text(4).substr(0, 5), "Jones");
        EXPECT_EQ(text(c.field), c.shown) << c.shown;
    }
}

TEST_F(EmployeeScreenTest, RatesShownEmptyAreWrittenBackAsStoredUnlessTypedOver) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Employee odd{.id = "O1", .name = "Odd",
                       .slots = {{1, nan, "01", ""}, {2, inf, "02", ""}, {3, 0, "03", ""}, {4, 12.345, "", ""}}};
    Write("EMPLOY.DB", Record(odd));
    choose(1);
    key(scan::kF4);  // each rate as it was, the one shown with fewer decimals too
    key(scan::kF4);
    tabs(13);        // to the rate of slot 2
    chars("20");
    key(scan::kF3);  // saved without leaving the field
    esc();
    run();
    std::string expected = Record(odd);
    PutRate(expected, 2, 20);
    EXPECT_EQ(Read("EMPLOY.DB"), expected);
}

TEST_F(EmployeeScreenTest, ATakenIdentifierIsRefusedAndTheTypedFormStaysUnsaved) {
    const std::string file = Records({{.id = "D1", .name = "Gone", .mark = '!'}, {.id = " K2", .name = "Kept"}});
    Write("EMPLOY.DB", file);
    chars("D1");
    tab();
    answer('\r');  // EMPEX: a deleted employee keeps its identifier
    runOpen();
    EXPECT_EQ(backend.bells, 1);
    EXPECT_EQ(shown(4, 19, 4), "    ");
    EXPECT_EQ(state.current, 2);

    // Typed and saved without leaving the field, with blanks around it: still refused, and
    // Esc then offers to save the form, which goes in under an identifier of its own.
    chars("K2 ");
    key(scan::kF3);
    answer('\r');  // EMPEX
    tab();
    tab();
    chars("Newman");
    esc();
    answer('Y');   // SAVENOW: the identifier is empty now
    run();
    const std::string saved = Read("EMPLOY.DB");
    ASSERT_EQ(saved.size(), file.size() + kLength);
    EXPECT_EQ(saved.substr(file.size()), Record({.id = "", .name = "Newman"}));
}

TEST_F(EmployeeScreenTest, AFoundEmployeeKeepsItsOwnIdentifier) {
    Write("EMPLOY.DB", Records({{.id = "A1", .name = "Able"}}));
    choose(1);
    chars("A1");  // typed over with itself
    tab();
    key(scan::kF3);
    esc();
    run();
    EXPECT_EQ(backend.bells, 0);
    EXPECT_EQ(Read("EMPLOY.DB"), Record({.id = "A1", .name = "Able"}));
}

// Slot j bills work code 0j, so that is the code it may hold (or none): it fills in the slot's
// description, and any other code is refused with what the slot may hold. F5 on a slot's code
// lists the work codes from that slot's own.
TEST_F(EmployeeScreenTest, ASlotTakesItsOwnWorkCodeWithItsDescriptionAndRefusesAnyOther) {
    std::string codes = WorkCodes();
    codes[2 * 26] = '!';                                                    // 03 marked deleted: still found
    codes += ' ' + (std::string("01Second 01") + std::string(25, ' ')).substr(0, 25);  // the first 01 wins
    codes += "xx";                                                          // a torn record at the end
    Write("WORKCO.DB", codes);
    tabs(11);  // description of slot 1
    chars("a long text of 25 letters");
    chars("01");
    tabs(2);
    chars("03");  // slot 2 given code 03: refused
    runOpen();
    EXPECT_EQ(shown(11, 26, 29), "Individual Returns         01");  // nothing left of the text typed before
    EXPECT_EQ(shown(12, 26, 29), std::string(29, ' '));
    EXPECT_EQ(text(17), "  ");
    EXPECT_EQ(state.current, 17);  // back on the refused code
    EXPECT_EQ(backend.bells, 1);
    EXPECT_NE(state.recordDirty, 0);  // what was typed is still unsaved
    EXPECT_NE(shown(14, 1, 80).find("Slot 2's work code \"03\" does not belong here. It may hold 02, or"),
              std::string::npos)
        << shown(14, 1, 80);

    tabs(18);     // the code of slot 3
    chars("03");  // deleted, still found; full, so on to the rate of slot 4
    tabs(11);
    chars("07");  // slot 7: the file has no 07
    runOpen();
    EXPECT_EQ(shown(13, 26, 29), "Bookkeeping                03");
    EXPECT_EQ(text(32), "  ");
    EXPECT_NE(shown(19, 1, 80).find("Slot 7's work code \"07\" is not one of the work codes. It may"),
              std::string::npos)
        << shown(19, 1, 80);
    EXPECT_NE(shown(20, 1, 80).find("only stay blank."), std::string::npos) << shown(20, 1, 80);

    tabs(33);     // the code of slot 8
    key(scan::kF5);
    chars("\r");  // the list starts on the slot's own code
    runOpen();
    EXPECT_EQ(shown(18, 26, 29), "Clerical Work              08");
    EXPECT_EQ(backend.bells, 2);
}

TEST_F(EmployeeScreenTest, DeletingMarksTheRecordAndChoosingItAgainKeepsTheFormAsItWas) {
    Write("EMPLOY.DB", Records({{.id = "A1", .name = "Able"}, {.id = "B1", .name = "Brown"}}));
    choose(1);
    key(scan::kF7);
    answer('Y');
    choose(2);  // Brown
    choose(1);  // Able, deleted
    answer('\r');
    tabs(2);
    chars("Browning");
    key(scan::kF3);  // Brown is still the one found
    esc();
    run();
    EXPECT_EQ(Read("EMPLOY.DB"), Records({{.id = "A1", .name = "Able", .mark = '!'}, {.id = "B1", .name = "Browning"}}));
    EXPECT_EQ(Read("EMPLOY.NDX"), Entry(1, "A1", "Able") + Entry(2, "B1", "Browning"));
    EXPECT_GE(backend.bells, 1);
}

TEST_F(EmployeeScreenTest, ReplacingOrDeletingWithNoEmployeeFoundIsABadRecordNumber) {
    const std::string file = Record({.id = "A1", .name = "Able"});
    Write("EMPLOY.DB", file);
    for (const uint8_t scanCode : {scan::kF4, scan::kF7}) {
        choose(1);
        key(scan::kF2);
        key(scanCode);
        if (scanCode == scan::kF7) answer('Y');
        try {
            run();
            ADD_FAILURE() << "no error";
        } catch (const platform::RuntimeError& error) {
            EXPECT_EQ(error.code(), platform::kBadRecordNumber);
        }
        platform::files().closeAll();
        EXPECT_EQ(Read("EMPLOY.DB"), file);
    }
}

TEST_F(EmployeeScreenTest, OddFilesOpenListAndTakeANewEmployee) {
    // A NUL-filled record, control bytes in a name, a torn record at the end, no work-code
    // file, and an index longer than the file needs.
    Write("EMPLOY.DB", std::string(kLength, '\0') + Record({.id = "AB", .name = "\x01\x1b[2J\x7f"}) +
                           std::string(100, 'T'));
    Write("EMPLOY.NDX", std::string(34 * 9 + 3, 'x'));
    std::filesystem::remove("WORKCO.DB");
    choose(1);
    choose(2);
    key(scan::kF2);
    typeEmployee("N1", "Newman", {{4, 9.5, "04", ""}});  // 04 refused: there are no work codes
    esc();
    run();
    const std::string saved = Read("EMPLOY.DB");
    ASSERT_EQ(saved.size(), 3 * kLength);  // the torn tail is overwritten by record 3
    std::string expected = Record({.id = "N1", .name = "Newman", .slots = {{4, 9.5, "", ""}}});
    EXPECT_EQ(saved.substr(2 * kLength), expected);
    const std::string index = Read("EMPLOY.NDX");
    ASSERT_EQ(index.size(), 34u * 9 + 3);
    EXPECT_EQ(index.substr(34 * 2, 34), Entry(3, "N1", "Newman"));
    EXPECT_EQ(index.substr(34 * 3), std::string(34 * 6 + 3, 'x'));
}

TEST_F(EmployeeScreenTest, MoreThanFiftyEmployeesAddedInOneVisitAreAllKept) {
    for (int i = 0; i < 51; ++i) typeEmployee("E" + std::to_string(i), "Employee " + std::to_string(100 + i));
    esc();
    run();
    EXPECT_EQ(Read("EMPLOY.DB").size(), 51 * kLength);
    const std::string index = Read("EMPLOY.NDX");
    ASSERT_EQ(index.size(), 51u * 34);
    EXPECT_EQ(index.substr(34 * 50), Entry(51, "E50", "Employee 150"));
}

TEST(EmployeeRates, EachSlotsRateAsStoredAndNothingReadPastTheRecord) {
    std::string record(kLength, ' ');
    static_assert(RateSlotAt(kRateSlotCount) + kSlotCodeAt + kSlotCodeWidth == kEmployeeRecordLength);
    for (int slot = 1; slot <= kRateSlotCount; ++slot) PutRate(record, slot, 10.5 * slot);
    PutRate(record, 2, std::bit_cast<double>(kBlankRate));
    PutRate(record, 4, std::nan(""));
    const auto rates = EmployeeRates(record);
    EXPECT_EQ(rates[0], 10.5);
    EXPECT_EQ(std::bit_cast<uint64_t>(rates[1]), kBlankRate);
    EXPECT_TRUE(std::isnan(rates[3]));
    EXPECT_EQ(rates[7], 84.0);

    const auto shortRecord = EmployeeRates(std::string_view(record).substr(0, RateSlotAt(3) + 4));
    EXPECT_EQ(shortRecord[0], 10.5);
    EXPECT_EQ(shortRecord[2], 0.0);  // its 8 bytes are not all there
    EXPECT_EQ(shortRecord[7], 0.0);
}

}  // namespace
}  // namespace records
