/*
 * Drives the time-sheet screen from outside: each test writes small data files, queues keys and
 * answers, runs the screen, and then compares file bytes, form fields or the bell count. The
 * record builders lay employees, returns, work codes and time sheets out byte by byte, so their
 * widths must agree with the form below and with the offsets the tests read. The queue must be
 * complete before the run starts, because the screen takes its keys from it. A script ending in
 * Esc lets the screen close normally, while one that simply stops is run through runToEnd(), which
 * leaves the form to be inspected.
 */
#include "records/timesheets.h"

#include <bit>
#include <cmath>
#include <limits>

#include "formmodel/lebytes.h"
#include "formmodel/recordslot.h"
#include "platform/errors.h"
#include "tests/forms/screen_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace records {
namespace {

namespace scan = platform::scan;
using forms::testing::TestForm;
using shell::testing::Message;

// The TIMESH form with the stored widths of a time-sheet record and the amount worked out.
std::vector<TestForm> TimeSheetForms() {
    using shell::testing::kOk;
    using shell::testing::kYesNo;
    // The fields stand in the order in which Sheet::bytes() writes them, and text widths must
    // match: columns 19-22 are the four-character employee, 38-64 the 27-character client name.
    // Numbers take eight bytes and the date two, whatever their width on screen. Moving or
    // resizing a field shifts the offsets the tests read, such as 100 for the rate and 122 for the
    // amount.
    return {
        shell::testing::Backdrop(),
        {.name = "TIMESH", .top = 2, .left = 2, .bottom = 22, .right = 79, .fill = ' ', .attribute = 0x1F,
         .texts = "formulas\nAMOUNT = HOURS*RATE+EXPENSE\n",
         .fields = "MARK Text 3 77 - - -1 - - - - -\n"
                   "EMPLOYEE UpperText 4 19-22 - - - - - - - -\n"
                   "EMPNAME Text 4 32-55 - - 1 - - - - -\n"
                   "WORKED Date 6 19-28 - - - - - - - -\n"
                   "RETNUM UpperText 8 19-22 - - - - - - - -\n"
                   "CLIENT Text 8 32-35 - - 1 - - - - -\n"
                   "CLINAME Text 8 38-64 - - 1 - - - - -\n"
                   "WORKCODE UpperText 10 19-20 - - - - - - - -\n"
                   "WORKDESC Text 10 23-45 - - 1 - - - - -\n"
                   "STATUS Text 10 58 - - 1 - - - - -\n"
                   "HOURS Double 12 19-26 - 2 - - 0 9999 - -\n"
                   "RATE Money 12 38-49 - 2 - - 0 99999 - -\n"
                   "EXPENSE Money 14 19-30 - 2 - - 0 999999 - -\n"
                   "REFER Text 14 42-47 - - - - - - - -\n"
                   "AMOUNT Money 16 19-30 - 2 1 - - - - -\n"
                   "BILLED Text 16 42 - - -1 - - - - -\n"},
        Message("SAVENOW", kYesNo, 's'), Message("DELETE", kYesNo, 'd'),  Message("DELETED", kOk, 'x'),
        Message("NOREC", kOk, 'n'),      Message("NORRF", kOk, 'f'),      Message("NOELOO", kOk, 'e'),
        Message("NORLOO", kOk, 'l'),     Message("NOEMP", kOk, 'm'),      Message("NORTN", kOk, 'r'),
    };
}

// Appends a full width of blanks and then cuts, so short text is filled and long text is
// truncated: "E01" at width 4 gives "E01 ", and an empty text gives blanks only.
std::string Padded(const std::string& text, size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

std::string Real(double value) {
    std::string bytes(8, '\0');
    forms::PutDouble(reinterpret_cast<uint8_t*>(bytes.data()), value);
    return bytes;
}
double RealAt(const std::string& record, size_t at) {
    return forms::GetDouble(reinterpret_cast<const uint8_t*>(record.data() + at));
}
// The bit pattern a record holds for a number left empty, which is not the same as a stored 0.
const double kBlank = std::bit_cast<double>(forms::kBlankDoubleBits);

// The part before the rates takes 94 bytes: mark, identifier, two bytes as in a sheet's empty
// date, name and 63 blanks. A mark of '!' makes the employee a deleted one.
std::string Employee(const std::string& id, const std::string& name, const std::array<double, 8>& rates,
                     char mark = ' ') {
    std::string record = std::string(1, mark) + Padded(id, 4) + "\x01\x80" + Padded(name, 24) + std::string(63, ' ');
    // Each of the eight slots takes 35 bytes: the rate, 25 blanks and a two-digit code from 01 to
    // 08. Thus rates[2] is the rate for work code 03.
    for (int j = 0; j < 8; ++j) record += Real(rates[static_cast<size_t>(j)]) + Padded("", 25) + "0" + std::to_string(j + 1);
    return record;
}

// A return is 113 bytes with the mark at 0, number at 1, client at 5, client name at 9 and status
// at 40.
std::string Return(const std::string& number, const std::string& client, const std::string& name, char status,
                   char mark = ' ') {
    std::string record(113, ' ');
    record[0] = mark;
    record[40] = status;
    // Every replacement is exactly as long as what it replaces, so the record keeps its length and
    // the status already set at byte 40 does not move.
    return record.replace(1, 4, Padded(number, 4)).replace(5, 4, Padded(client, 4)).replace(9, 26, Padded(name, 26));
}

// Makes 26 bytes, a length the work code list test relies on when it marks one record inside the
// joined table.
std::string WorkCode(const std::string& code, const std::string& text, char mark = ' ') {
    return std::string(1, mark) + Padded(code, 2) + Padded(text, 23);
}

// The four-byte record number that opens an entry in the index files.
std::string NumberBytes(int32_t n) {
    std::string bytes(4, '\0');
    forms::PutInt32(reinterpret_cast<uint8_t*>(bytes.data()), n);
    return bytes;
}

// A time sheet as the form stores it, the date left empty.
struct Sheet {
    std::string employee, name, number, client, clientName, code, description;
    char status = ' ';
    // Blank rather than 0, so that a test which never fills a number can compare the whole record
    // byte for byte.
    double hours = kBlank, rate = kBlank, expense = kBlank, amount = kBlank;
    char mark = ' ', billed = ' ';

    // Gives 131 bytes. The return number starts at 31, the client at 35, the work code at 66, the
    // status at 91, the hours at 92, the rate at 100, the expense at 108 and the amount at 122.
    // Strings left empty come out as blanks, as an untouched form field does.
    std::string bytes() const {
        return std::string(1, mark) + Padded(employee, 4) + Padded(name, 24) + "\x01\x80" + Padded(number, 4) +
               Padded(client, 4) + Padded(clientName, 27) + Padded(code, 2) + Padded(description, 23) + status +
               Real(hours) + Real(rate) + Real(expense) + Padded("", 6) + Real(amount) + billed;
    }
};

// The two employees differ in each of the first four slots, so a rate tells whose it is: code 03
// gives 45.5 for Baker and 65 for Adams.
const std::array<double, 8> kBakerRates{40, 42, 45.5, 50, 0, 0, 0, 0};
const std::array<double, 8> kAdamsRates{60, 62, 65, 70, 0, 0, 0, 0};

class TimeSheetScreenTest : public forms::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Build(TimeSheetForms());
        // Baker is record 1 and Adams record 2, the reverse of their order by name, so a list or
        // index sorted by name can be told from one in file order. The returns below are reversed
        // in the same way.
        Write("EMPLOY.DB", Employee("E01", "Baker Tom", kBakerRates) + Employee("E02", "Adams Sue", kAdamsRates));
        Write("RETINP.DB", Return("0001", "C001", "Smith John", 'A') + Return("0002", "C002", "Adams Mary", 'B'));
        std::string codes;
        // Codes 01 to 09 exist while an employee has only eight rate slots, which makes 09 a valid
        // code without a rate.
        for (int j = 1; j <= 9; ++j) codes += WorkCode("0" + std::to_string(j), "work " + std::to_string(j));
        Write("WORKCO.DB", codes);
    }
    void runScreen() { run("TIMESH", TimeSheetScreen); }
    // Runs until the script is used up and leaves the screen where it stands.
    void runToEnd() {
        // The exception comes when the screen wants another key and none is queued. A screen that
        // closes before then fails the test here.
        EXPECT_THROW(runScreen(), platform::ScriptExhausted);
        // The exception cuts the screen off before its normal end, so the files are closed here
        // before the test reads or rewrites them.
        platform::files().closeAll();
    }
    void backTab() { key(scan::kShiftTab); }
    // From field 2 of a fresh form: employee, the date passed, return number and work code
    // (full fields move on by themselves), then hours and expense; F3 is the caller's.
    void typeSheet(const std::string& employee, const std::string& number, const std::string& code,
                   const std::string& hours, const std::string& expense) {
        chars(employee);
        // Only a four-character identifier fills the field and moves on by itself; "E01" needs a
        // tab to leave it. The tab after this one passes the date.
        if (employee.size() < 4) tab();
        tab();
        chars(number);
        chars(code);
        chars(hours);
        tab();
        // Passes the rate, which the work code has already supplied; typing there would replace
        // it.
        tab();
        chars(expense);
        tab();
    }
    // Counts fields from 1 in form order, so 2 is the employee, 8 the work code and 9 its
    // description.
    const std::string& field(int k) const { return texts.at(static_cast<size_t>(k)).value; }
    // The form's present contents laid out as a record, so the offsets of Sheet::bytes() apply to
    // it even when nothing has been saved.
    std::string buffer() const { return forms::RecordBuffer(texts); }
};

TEST_F(TimeSheetScreenTest, OpeningWritesTheEmployeeIndexAndTheTimeSheetIndexInRecordOrder) {
    Sheet first, second;
    first.employee = "E01", first.number = "0002";
    second.employee = "E02", second.number = "0001";
    Write("TIMESH.DB", first.bytes() + second.bytes());
    // A longer index left from before keeps what lies past the two entries, a torn entry too.
    Write("TIMESH.NDX", std::string(36, 'x') + "yyy");
    esc();
    runScreen();
    // An entry is a record number, the identifier and a 26-character name. Adams, record 2, comes
    // before Baker, record 1, because this index is sorted by name.
    EXPECT_EQ(Read("EMPLOY.NDX"), NumberBytes(2) + "E02 " + Padded("Adams Sue", 26) + NumberBytes(1) + "E01 " +
                                      Padded("Baker Tom", 26));
    // Entries here are 12 bytes, so two of them replace 24 of the 39 old bytes and leave twelve x
    // and the torn "yyy".
    EXPECT_EQ(Read("TIMESH.NDX"),
              NumberBytes(1) + "E01 0002" + NumberBytes(2) + "E02 0001" + std::string(12, 'x') + "yyy");
    EXPECT_EQ(Read("TIMESH.DB"), first.bytes() + second.bytes());
}

TEST_F(TimeSheetScreenTest, WithoutReturnsTheScreenSaysSoAndClosesAtOnce) {
    // A return takes 113 bytes, so 112 blanks fall one byte short of a record and count as no
    // returns.
    for (const std::string& returns : {std::string(), std::string(112, ' ')}) {  // none, or not one whole
        Write("RETINP.DB", returns);
        answer('\r');  // NORRF; nothing more is read
        runScreen();
        // The check for returns has to come before the time-sheet index is written, or the file
        // would exist here.
        EXPECT_FALSE(platform::DataFileExists("TIMESH.NDX"));
        EXPECT_EQ(Read("TIMESH.DB"), "");
    }
}

TEST_F(TimeSheetScreenTest, ATypedTimeSheetTakesNameClientStatusDescriptionRateAndAmount) {
    typeSheet("E01", "0001", "03", "2.5", "12.75");
    key(scan::kF3);
    // F3 has saved the sheet, so Esc asks nothing and no answer is queued; a question here would
    // run out of script and fail the test.
    esc();
    runScreen();
    // The amount is 2.5 * 45.5 + 12.75 = 126.5. These values are exact in binary, so comparing the
    // stored bytes is reliable.
    const Sheet expected{.employee = "E01", .name = "Baker Tom", .number = "0001", .client = "C001",
                         .clientName = "Smith John", .code = "03", .description = "work 3", .status = 'A',
                         .hours = 2.5, .rate = 45.5, .expense = 12.75, .amount = 2.5 * 45.5 + 12.75};
    EXPECT_EQ(Read("TIMESH.DB"), expected.bytes());
}

// A code that has a slot replaces the typed 33, with 0 when no employee is known or the slot's
// rate is unusable. Code 09 and the refused code 10 leave the 33 standing.
TEST_F(TimeSheetScreenTest, TheWorkCodeChoosesTheRateSlotOfTheEmployeeLastLookedUp) {
    struct Case {
        const char* what;
        std::string employee, code;
        double slotRate;  // the employee's slot 5 when the code is 05
        double rate;      // field 12 afterwards; the typed 33 where the code gives no rate
        int bells = 0;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {"slot 3", "E01", "03", 0, 45.5},
        {"no employee looked up yet", "", "03", 0, 0},
        {"code 09 is no slot", "E01", "09", 0, 33},
        {"an unknown code", "E01", "10", 0, 33, 1},
        {"slot 5 not a number", "E01", "05", nan, 0},
        {"slot 5 infinite", "E01", "05", inf, 0},
        {"slot 5 blank", "E01", "05", kBlank, 0},
        {"slot 5 negative", "E01", "05", -8, 0},
        {"slot 5 beyond the rate field", "E01", "05", 1e300, 0},
        {"slot 5 in range", "E01", "05", 99.25, 99.25},
    };
    for (const Case& c : cases) {
        std::array<double, 8> rates = kBakerRates;
        rates[4] = c.slotRate;
        Write("EMPLOY.DB", Employee("E01", "Baker Tom", rates));
        // The backend keeps adding bells up over several runs, so each case starts its own count.
        backend.bells = 0;
        if (!c.employee.empty()) chars(c.employee);
        for (int i = 0; i < 4; ++i) tab();  // past date, return number and work code
        chars("2");
        tab();
        chars("33");  // a rate typed before the code
        // The cursor is on the rate, and two steps back over the hours reach the work code.
        backTab();
        backTab();
        // Two characters fill the field, so the code is checked without a tab.
        chars(c.code);
        runToEnd();
        EXPECT_EQ(backend.bells, c.bells) << c.what;
        EXPECT_EQ(RealAt(buffer(), 100), c.rate) << c.what;
        // The expense is still blank and adds nothing, leaving hours times rate: 2 * 45.5 = 91 for
        // slot 3.
        EXPECT_EQ(RealAt(buffer(), 122), 2 * c.rate) << c.what;
    }
}

TEST_F(TimeSheetScreenTest, AnEmployeeIsTheFirstLiveOneWithTheIdentifierAndARefusalKeepsTheRestUnsaved) {
    // The deleted E01 stands before the live one and carries another name, so a search that
    // stopped at the first match would show up as "Aaron Old".
    Write("EMPLOY.DB", Employee("E01", "Aaron Old", kAdamsRates, '!') + Employee("E01", "Baker Tom", kBakerRates) +
                           Employee("E03", "Gone Ann", kAdamsRates, '!'));
    struct Case {
        const char* what;
        std::string typed, employee, name;
        int bells;
    };
    const Case cases[] = {
        {"a deleted one passed for the live one after it", "E01", "E01 ", "Baker Tom", 0},
        {"only a deleted one", "E03", "    ", "", 1},
        {"none", "E09", "    ", "", 1},
    };
    for (const Case& c : cases) {
        backend.bells = 0;
        for (int i = 0; i < 4; ++i) tab();
        chars("7.5");  // hours typed first: unsaved when the employee is refused
        for (int i = 0; i < 4; ++i) backTab();
        chars(c.typed);
        tab();
        if (c.bells != 0) answer('\r');
        chars(c.typed == "E01" ? "03" : "");
        runToEnd();
        EXPECT_EQ(backend.bells, c.bells) << c.what;
        // A refusal empties the identifier as well as the name, so the form does not keep a code
        // that stands for nobody.
        EXPECT_EQ(field(2), c.employee) << c.what;
        EXPECT_EQ(buffer().substr(5, 24), Padded(c.name, 24)) << c.what;
        EXPECT_NE(state.recordDirty, 0) << c.what;
    }
}

TEST_F(TimeSheetScreenTest, AReturnNumberOfADeletedReturnIsRefusedAndClientAndStatusStay) {
    Write("RETINP.DB", Return("0001", "C001", "Smith John", 'A') + Return("0003", "C003", "Brown Ann", 'C', '!'));
    tab();
    tab();
    chars("0001");
    // The full number has moved the cursor on to the work code, past the client fields, so one
    // step back returns to the number.
    backTab();
    chars("0003");
    answer('\r');
    esc();
    answer('Y');  // still unsaved: the return check's refusal changed nothing else
    runScreen();
    EXPECT_EQ(backend.bells, 1);
    // The refused number is emptied and therefore blank in the saved record, while client, name
    // and status still come from return 0001.
    Sheet expected;
    expected.client = "C001", expected.clientName = "Smith John", expected.status = 'A';
    EXPECT_EQ(Read("TIMESH.DB"), expected.bytes());
}

TEST_F(TimeSheetScreenTest, TheListsGiveAnEmployeeWithRatesAndAReturnByClientNameButNoDeletedOne) {
    Write("RETINP.DB", Return("0001", "C001", "Smith John", 'A') + Return("0002", "C002", "Adams Mary", 'B') +
                           Return("0003", "C003", "Brown Ann", 'C', '!'));
    key(scan::kF5);  // Adams Sue, Baker Tom
    // One step down from Adams Sue takes Baker Tom, which the rate of 45.5 for code 03 confirms
    // further down; Adams would give 65.
    key(scan::kDown);
    chars("\r");
    tab();
    key(scan::kF5);  // on the date: nothing
    tab();
    key(scan::kF5);  // Adams Mary, Brown Ann, Smith John
    key(scan::kDown);
    chars("\r");  // deleted: refused, the form as it was
    answer('\r');
    // The refusal left the cursor on the return number, so the list can be opened again at once;
    // its first entry is Adams Mary, return 0002.
    key(scan::kF5);
    chars("\r");
    tab();
    chars("03");
    esc();
    answer('Y');  // what the lists put in counts as typed
    runScreen();
    EXPECT_EQ(backend.bells, 1);
    Sheet expected;
    expected.employee = "E01", expected.name = "Baker Tom", expected.number = "0002", expected.client = "C002";
    expected.clientName = "Adams Mary", expected.status = 'B', expected.code = "03", expected.description = "work 3";
    // Blank hours and expense count as 0 in the formula, so the amount becomes a stored 0 while
    // those two fields stay blank.
    expected.rate = 45.5, expected.amount = 0;
    EXPECT_EQ(Read("TIMESH.DB"), expected.bytes());
}

// F5 on the work code lists the live work codes, and the one taken fills in description and rate
// as one typed does; a code not in the list, or none at all, is refused with what it may be.
TEST_F(TimeSheetScreenTest, TheWorkCodeIsOneOfTheLiveWorkCodesWhichF5Lists) {
    std::string codes;
    for (int j = 1; j <= 4; ++j) codes += WorkCode("0" + std::to_string(j), "work " + std::to_string(j));
    codes[2 * 26] = '!';  // 03 deleted
    Write("WORKCO.DB", codes);
    chars("E01");
    for (int i = 0; i < 3; ++i) tab();  // past the date and the return number to the work code
    key(scan::kF5);
    key(scan::kDown);
    key(scan::kDown);
    chars("\r");  // 04: the deleted 03 is not listed
    runToEnd();
    EXPECT_EQ(field(8), "04");
    EXPECT_EQ(field(9).substr(0, 6), "work 4");
    // Slot 4 of Baker Tom, which shows that a code taken from the list goes through the same
    // pricing as a typed one.
    EXPECT_EQ(RealAt(buffer(), 100), 50.0);
    EXPECT_EQ(backend.bells, 0);

    for (const auto& [typed, message] : {std::pair{"03", "Work code \"03\" is not one of the work codes. It may"},
                                         std::pair{" \t", "Work code may not stay blank. It may hold 01, 02 or 04."}}) {
        chars("E01");
        for (int i = 0; i < 3; ++i) tab();
        // "03" fills the field and is checked at once; the single blank does not, so its tab is
        // what brings on the check.
        chars(typed);
        runToEnd();
        EXPECT_EQ(state.current, 8) << typed;
        EXPECT_EQ(field(8), "  ");
        // No key is queued to close the message, so it is still on the screen when the script runs
        // out and its text can be searched for.
        EXPECT_NE(platform::HeadlessBackend::ScreenText(machine).find(message), std::string::npos)
            << platform::HeadlessBackend::ScreenText(machine);
    }
    // The count was not reset between the rounds, so this is one bell for each refusal.
    EXPECT_EQ(backend.bells, 2);
}

TEST_F(TimeSheetScreenTest, WithNoEmployeesTheListSaysSo) {
    Write("EMPLOY.DB", "");
    key(scan::kF5);
    answer('\r');
    esc();
    runScreen();
    EXPECT_EQ(Read("EMPLOY.NDX"), "");
    EXPECT_EQ(Read("TIMESH.DB"), "");
}

TEST_F(TimeSheetScreenTest, F6GoesNewestFirstPastDeletedOnesAndF7DeletesTheOneShown) {
    Sheet one, two, three;
    one.employee = "E01", two.employee = "E02", two.mark = '!', three.employee = "E03", three.billed = 'B';
    Write("TIMESH.DB", one.bytes() + two.bytes() + three.bytes());
    // Pairs a number of F6 presses with the employee then shown. The second press meets the
    // deleted E02, reports it and leaves E03 in place; the third goes on to E01, and the fourth
    // starts again at the newest.
    const std::vector<std::pair<int, std::string>> steps{{1, "E03 "}, {2, "E03 "}, {3, "E01 "}, {4, "E03 "}};
    for (const auto& [presses, shown] : steps) {
        // Each round opens the screen anew and repeats the presses from the start, because a run
        // cannot be resumed after its script ends.
        for (int i = 1; i <= presses; ++i) {
            key(scan::kF6);
            if (i == 2) answer('\r');  // DELETED
        }
        runToEnd();
        EXPECT_EQ(field(2), shown) << presses << " presses";
    }
    key(scan::kF6);
    key(scan::kF7);
    answer('Y');
    esc();
    runScreen();
    // Deleting changes only the mark byte: the record keeps its place and its other bytes, so
    // later record numbers do not shift.
    Sheet deleted = three;
    deleted.mark = '!';
    EXPECT_EQ(Read("TIMESH.DB"), one.bytes() + two.bytes() + deleted.bytes());

    // Nothing has been typed, so F2 asks no question, and the 'Y' queued below answers the one F7
    // puts.
    key(scan::kF2);
    key(scan::kF7);  // no time sheet shown: record 0
    answer('Y');
    EXPECT_THROW(runScreen(), platform::RuntimeError);
    // The error leaves the screen without its normal close, so the files are closed here before
    // the check that nothing was written.
    platform::files().closeAll();
    EXPECT_EQ(Read("TIMESH.DB"), one.bytes() + two.bytes() + deleted.bytes());
}

TEST_F(TimeSheetScreenTest, F6OnNoTimeSheetsSaysSo) {
    key(scan::kF6);
    answer('\r');
    esc();
    runScreen();
    EXPECT_EQ(Read("TIMESH.DB"), "");
}

// A work code is priced at the rates of the employee on the form: a sheet that F6 brings up
// gives its own employee's, one whose employee is gone or deleted gives none, and so do an
// employee refused with NOEMP and a form cleared with F2.
TEST_F(TimeSheetScreenTest, AWorkCodeTakesTheRatesOfTheSheetsEmployeeAfterF6AndNoneAfterNoempOrF2) {
    Write("EMPLOY.DB", Employee("E01", "Baker Tom", kBakerRates) + Employee("E02", "Adams Sue", kAdamsRates) +
                           Employee("E03", "Gone Ann", kAdamsRates, '!'));
    enum class After { F6, Noemp, F2 };
    struct Case {
        const char* what;
        After after;
        std::string sheetEmployee;  // of the sheet F6 brings up
        double rate;
    };
    const Case cases[] = {
        {"Adams Sue's sheet", After::F6, "E02", 65},
        {"a sheet of an employee no longer there", After::F6, "E09", 0},
        {"a sheet of a deleted employee", After::F6, "E03", 0},
        {"an employee refused after Baker Tom", After::Noemp, "", 0},
        {"the form cleared after Baker Tom", After::F2, "", 0},
    };
    for (const Case& c : cases) {
        // The last two cases never press F6, so the blank sheet written for them is not brought
        // up.
        Sheet sheet;
        sheet.employee = c.sheetEmployee;
        Write("TIMESH.DB", sheet.bytes());
        chars("E01");  // Baker Tom's rates first
        tab();
        switch (c.after) {
            case After::F6: key(scan::kF6); break;
            case After::Noemp:
                // The tab after E01 had moved to the date, so the employee has to be entered again
                // to be replaced.
                backTab();
                chars("E09");
                tab();
                answer('\r');  // NOEMP
                tab();
                break;
            case After::F2:
                key(scan::kF2);
                answer('n');  // SAVENOW
                tab();        // past the empty employee
                break;
        }
        // Whichever branch ran, the cursor is now on the date, and two tabs pass it and the return
        // number to reach the work code.
        tab();
        tab();
        chars("03");
        runToEnd();
        EXPECT_EQ(field(2), Padded(c.sheetEmployee, 4)) << c.what;
        // Baker Tom's rate of 45.5 here would mean that the rates of the employee looked up first
        // had outlived the change of employee.
        EXPECT_EQ(RealAt(buffer(), 100), c.rate) << c.what;
    }
}

TEST_F(TimeSheetScreenTest, NumbersThatAreNoNumbersAreShownAndCopiedWithoutTouchingOtherRecords) {
    Sheet odd;
    odd.employee = "E01", odd.hours = 1e308, odd.rate = std::numeric_limits<double>::infinity();
    odd.expense = -1e300, odd.amount = std::numeric_limits<double>::quiet_NaN();
    Sheet plain;
    plain.employee = "E02";
    // The odd sheet is written last because F6 shows the newest one first.
    Write("TIMESH.DB", plain.bytes() + odd.bytes());
    key(scan::kF6);
    key(scan::kF3);  // added as a new time sheet
    esc();
    runScreen();
    const std::string file = Read("TIMESH.DB");
    ASSERT_EQ(file.size(), 3u * kTimeSheetRecordLength);
    // Both old records must stay identical byte for byte, including the infinity and the NaN: F3
    // adds a record and does not rewrite the one shown.
    EXPECT_EQ(file.substr(0, 2 * kTimeSheetRecordLength), plain.bytes() + odd.bytes());
    // Only the mark and the employee of the copy are checked, which leaves open how its
    // out-of-range numbers are stored.
    EXPECT_EQ(file.substr(2 * kTimeSheetRecordLength, 5), " E01 ");
}

TEST_F(TimeSheetScreenTest, ReturnsThatAreAllDeletedOpenTheScreenButGiveNoReturn) {
    // Deleted returns are still whole records, so the screen opens, unlike with an empty file.
    Write("RETINP.DB", Return("0001", "C001", "Smith John", 'A', '!') + Return("0002", "C002", "Adams Mary", 'B', '!'));
    tab();
    tab();
    // The list shows deleted returns too; taking one is what gets refused, and the cursor stays on
    // the number for the typed attempt.
    key(scan::kF5);
    chars("\r");
    answer('\r');  // DELETED
    chars("0001");
    answer('\r');  // NORTN
    runToEnd();
    EXPECT_EQ(backend.bells, 2);
    // Bytes 31 to 70 hold the return number, client, client name, work code and the start of the
    // description, so neither refused attempt left anything behind.
    EXPECT_EQ(buffer().substr(31, 40), std::string(40, ' '));
    EXPECT_EQ(Read("TIMESH.DB"), "");
}

}  // namespace
}  // namespace records
