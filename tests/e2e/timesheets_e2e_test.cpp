// The time-sheet screen in a real terminal over the installation's library: an employee and a
// return chosen from the lists, the rate of the work code's slot and the amount, the checks of
// return number and work code, no returns at all, browsing and deleting by mouse alone, a date
// typed with a two-digit year on a later day; the files checked byte by byte.
#include <array>
#include <cstring>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

std::string Padded(const std::string& text, size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

std::string Number32(int32_t n) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return bytes;
}
std::string Real(double value) {
    std::string bytes(8, '\0');
    std::memcpy(bytes.data(), &value, 8);  // little-endian machines only, as the files are
    return bytes;
}
const std::string kBlankReal("\xE2\xFF\xFF\xFF\xFF\xFF\xEF\xFF", 8);
const std::string kBlankDate("\x01\x80", 2);

std::string Employee(const std::string& id, const std::string& name, const std::array<double, 8>& rates) {
    std::string record = " " + Padded(id, 4) + kBlankDate + Padded(name, 24) + std::string(59, ' ') + kBlankDate +
                         kBlankDate;
    for (int j = 0; j < 8; ++j) record += Real(rates[static_cast<size_t>(j)]) + Padded("", 25) + "0" + std::to_string(j + 1);
    return record;
}

std::string Return(const std::string& number, const std::string& client, const std::string& name, char status,
                   char mark = ' ') {
    std::string record(113, ' ');
    record[0] = mark;
    record[40] = status;
    return record.replace(1, 4, Padded(number, 4)).replace(5, 4, Padded(client, 4)).replace(9, 26, Padded(name, 26));
}

// A time sheet of the installation's TIMESH form; numbers not given are blank.
struct Sheet {
    std::string employee, name, date = kBlankDate, number, client, clientName, code, description;
    char status = ' ';
    std::string hours = kBlankReal, rate = kBlankReal, expense = kBlankReal, reference, amount = kBlankReal;
    char mark = ' ', billed = ' ';

    std::string bytes() const {
        return std::string(1, mark) + Padded(employee, 4) + Padded(name, 24) + date + Padded(number, 4) +
               Padded(client, 4) + Padded(clientName, 27) + Padded(code, 2) + Padded(description, 23) + status + hours +
               rate + expense + Padded(reference, 6) + amount + billed;
    }
};

Sheet SheetOf(const std::string& employee, const std::string& name, const std::string& number) {
    Sheet sheet;
    sheet.employee = employee, sheet.name = name, sheet.number = number;
    return sheet;
}

class TimeSheets : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (IsSkipped()) return;
        write("EMPLOY.DB", Employee("E01", "Baker Tom", {40, 42, 45.5, 50, 0, 0, 0, 0}) +
                               Employee("E02", "Adams Sue", {60, 62, 65, 70, 0, 0, 0, 0}));
        write("RETINP.DB", Return("0001", "C001", "Smith John", 'A') + Return("0002", "C002", "Adams Mary", 'B') +
                               Return("0003", "C003", "Brown Ann", 'C', '!'));
        std::string codes;
        const char* const texts[] = {"Individual Returns", "Business Returns", "Bookkeeping", "Payroll",
                                     "Consulting",         "Estate Planning",  "Audit Support", "Research",
                                     "Office Visit"};
        for (int j = 1; j <= 9; ++j) codes += " 0" + std::to_string(j) + Padded(texts[j - 1], 23);
        write("WORKCO.DB", codes);
    }
    static void open(Tmux& session) {
        press(session, {"Right", "Right", "Right", "Right", "Down", "Down", "Down", "Enter"});  // Enter / Time Sheet
        ASSERT_TRUE(session.waitFor("Date worked")) << session.screen();
        std::this_thread::sleep_for(200ms);
    }
    static void leave(Tmux& session) {
        press(session, {"Escape"});
        ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    }
    // The form's row r between the frame's sides, without the blanks at its end.
    static std::string line(Tmux& session, int r) {
        std::string text = row(settled(session), r);
        const size_t from = text.find("║ "), to = text.rfind("║");
        if (from == std::string::npos || to <= from) return text;
        text = text.substr(from + std::strlen("║ "), to - from - std::strlen("║ "));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
};

TEST_F(TimeSheets, AnEmployeeAndAReturnFromTheListsAndCode03PriceTheHoursAtTheEmployeesThirdRate) {
    const Sheet earlier = SheetOf("E02", "Adams Sue", "0002");
    write("TIMESH.DB", earlier.bytes());
    {
        Tmux session(TALY15_PATH, data_.string());
        start(session);
        open(session);
        EXPECT_EQ(read("EMPLOY.NDX"), Number32(2) + "E02 " + Padded("Adams Sue", 26) + Number32(1) + "E01 " +
                                          Padded("Baker Tom", 26));
        EXPECT_EQ(read("TIMESH.NDX"), Number32(1) + "E02 0002");
        press(session, {"F5"});
        ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
        press(session, {"Down", "Enter"});
        ASSERT_TRUE(session.waitFor("Baker Tom")) << session.screen();
        press(session, {"Tab"});
        type(session, "041594");  // a full date moves on to the return number
        press(session, {"F5"});
        ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
        EXPECT_NE(settled(session).find("Adams Mary"), std::string::npos);
        press(session, {"Down", "Down", "Enter"});  // Adams Mary, Brown Ann, Smith John
        ASSERT_TRUE(session.waitFor("Smith John")) << session.screen();
        press(session, {"Tab"});
        type(session, "03");
        ASSERT_TRUE(session.waitFor("Bookkeeping")) << session.screen();
        EXPECT_EQ(line(session, 8), "Return number  0001 Client  C001  Smith John");
        EXPECT_EQ(line(session, 10), "Work code      03  Bookkeeping                 Status A");
        EXPECT_EQ(line(session, 12), "Hours                       Rate        $45.50");
        type(session, "2.5");
        press(session, {"Tab", "Tab"});
        type(session, "12.75");
        press(session, {"Tab"});
        ASSERT_TRUE(session.waitFor("$126.50")) << session.screen();
        EXPECT_EQ(line(session, 12), "Hours              2.50     Rate        $45.50");
        EXPECT_EQ(line(session, 14), "Expenses             $12.75 Reference");
        press(session, {"F3"});
        std::this_thread::sleep_for(300ms);
        Sheet added = SheetOf("E01", "Baker Tom", "0001");
        added.date = "\x63\x14";  // day 5219
        added.client = "C001", added.clientName = "Smith John", added.code = "03", added.description = "Bookkeeping";
        added.status = 'A', added.hours = Real(2.5), added.rate = Real(45.5), added.expense = Real(12.75);
        added.amount = Real(126.5);
        const std::string file = read("TIMESH.DB");
        EXPECT_EQ(file, earlier.bytes() + added.bytes());
        ASSERT_EQ(file.size(), 262u);
        EXPECT_EQ(file.substr(131 + 122, 8), Real(126.5));  // the amount the invoice bills
        EXPECT_EQ(file[131 + 130], ' ');                    // not billed yet
        // Added in this visit: in the index only from the next opening on.
        EXPECT_EQ(read("TIMESH.NDX"), Number32(1) + "E02 0002");
        leave(session);
        quit(session);
    }
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    EXPECT_EQ(read("TIMESH.NDX"), Number32(1) + "E02 0002" + Number32(2) + "E01 0001");
    leave(session);
    quit(session);
}

// A work code is priced at the rates of the employee on the form: after F6, the sheet's own;
// after an employee refused, none.
TEST_F(TimeSheets, AfterF6AWorkCodeTakesTheSheetsEmployeesRateAndAfterARefusedEmployeeNone) {
    write("TIMESH.DB", SheetOf("E02", "Adams Sue", "0002").bytes());
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    type(session, "E01");
    press(session, {"Tab"});
    ASSERT_TRUE(session.waitFor("Baker Tom")) << session.screen();
    press(session, {"F6"});
    ASSERT_TRUE(session.waitFor("Adams Sue")) << session.screen();
    press(session, {"Tab", "Tab"});  // past the date and the return number to the work code
    type(session, "03");
    ASSERT_TRUE(session.waitFor("Bookkeeping")) << session.screen();
    EXPECT_EQ(line(session, 12), "Hours                       Rate        $65.00");  // not Baker Tom's $45.50

    press(session, {"BTab", "BTab", "BTab", "BTab"});  // from the hours back to the employee
    type(session, "E09");
    press(session, {"Tab"});
    ASSERT_TRUE(session.waitFor("Employee Not Found")) << session.screen();
    press(session, {"Enter"});
    std::this_thread::sleep_for(200ms);
    press(session, {"Tab", "Tab", "Tab"});
    type(session, "03");
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(line(session, 4).substr(0, 19), "Employee ID        ");  // emptied
    EXPECT_EQ(line(session, 12), "Hours                       Rate         $0.00");
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("Save")) << session.screen();
    press(session, {"n"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
    EXPECT_EQ(read("TIMESH.DB"), SheetOf("E02", "Adams Sue", "0002").bytes());
}

TEST_F(TimeSheets, ADeletedReturnIsRefusedAndCode09LeavesTheRateTypedAlone) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    type(session, "E02");
    press(session, {"Tab"});
    ASSERT_TRUE(session.waitFor("Adams Sue")) << session.screen();
    press(session, {"Tab"});
    type(session, "0001");
    ASSERT_TRUE(session.waitFor("Smith John")) << session.screen();
    press(session, {"BTab"});
    type(session, "0003");  // Brown Ann's return, deleted
    ASSERT_TRUE(session.waitFor("Return Not Found")) << session.screen();
    press(session, {"Enter"});
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(line(session, 8), "Return number       Client  C001  Smith John");
    type(session, "0002");
    ASSERT_TRUE(session.waitFor("Adams Mary")) << session.screen();
    press(session, {"Tab"});  // the work code left as it is
    type(session, "1");
    press(session, {"Tab"});
    type(session, "30");  // a rate of its own
    press(session, {"BTab", "BTab"});
    type(session, "09");
    ASSERT_TRUE(session.waitFor("Office Visit")) << session.screen();
    EXPECT_EQ(line(session, 12), "Hours              1.00     Rate        $30.00");
    press(session, {"F3"});
    std::this_thread::sleep_for(300ms);
    Sheet added = SheetOf("E02", "Adams Sue", "0002");
    added.client = "C002", added.clientName = "Adams Mary", added.code = "09", added.description = "Office Visit";
    added.status = 'B', added.hours = Real(1), added.rate = Real(30), added.amount = Real(30);
    EXPECT_EQ(read("TIMESH.DB"), added.bytes());
    leave(session);
    quit(session);
}

// F5 on the work code lists the work codes; the one taken gives description and rate. Typed past
// the end of the last field, the reference goes on to the first field as Tab does, instead of
// writing over its own start.
TEST_F(TimeSheets, F5OnTheWorkCodeListsTheCodesAndTypingPastTheReferenceGoesOnToTheFirstField) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    type(session, "E01");
    press(session, {"Tab"});
    ASSERT_TRUE(session.waitFor("Baker Tom")) << session.screen();
    press(session, {"Tab"});
    type(session, "0001");  // full: on to the work code
    ASSERT_TRUE(session.waitFor("Smith John")) << session.screen();
    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    EXPECT_NE(settled(session).find("03  Bookkeeping"), std::string::npos) << session.screen();
    press(session, {"Down", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor("Bookkeeping")) << session.screen();
    EXPECT_EQ(line(session, 10), "Work code      03  Bookkeeping                 Status A");
    EXPECT_EQ(line(session, 12), "Hours                       Rate        $45.50");
    press(session, {"Tab", "Tab", "Tab", "Tab"});  // hours, rate, expenses, reference
    type(session, "ABCDEFGH");
    EXPECT_EQ(line(session, 14), "Expenses                    Reference ABCDEF");
    EXPECT_EQ(line(session, 4).substr(0, 19), "Employee ID    GH1 ");  // typed over, as the form types
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("Save them now?")) << session.screen();
    press(session, {"n"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(read("TIMESH.DB"), "");
    quit(session);
}

// A work code the file lacks is refused with what the field may hold; by mouse alone the F5 item
// of the key legend lists the codes and a double click takes one.
TEST_F(TimeSheets, ByMouseAloneAnUnknownWorkCodeIsRefusedAndOneIsTakenFromTheList) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    click(session, 10, 19);  // the work code
    std::this_thread::sleep_for(100ms);
    type(session, "10");
    ASSERT_TRUE(session.waitFor("Work code \"10\" is not one of the work codes.")) << session.screen();
    EXPECT_NE(session.screen().find("03, 04, 05, 06, 07, 08 or 09. F5 lists them."), std::string::npos)
        << session.screen();
    click(session, 21, 31);  // F5 List: the message goes, the list comes
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    EXPECT_EQ(session.screen().find("is not one of"), std::string::npos) << session.screen();
    session.click(15, 30);
    std::this_thread::sleep_for(50ms);
    session.click(15, 30);  // a double click takes the fourth entry
    ASSERT_TRUE(session.waitFor("Payroll")) << session.screen();
    EXPECT_EQ(line(session, 10).substr(0, 26), "Work code      04  Payroll");
    click(session, 21, 60);  // Esc Done
    ASSERT_TRUE(session.waitFor("Save them now?")) << session.screen();
    press(session, {"n"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

TEST_F(TimeSheets, WithNoReturnsTheScreenSaysSoAndCloses) {
    write("RETINP.DB", "");
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    ASSERT_TRUE(session.waitFor("there are none yet")) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(settled(session).find("Date worked"), std::string::npos);
    quit(session);
    EXPECT_FALSE(std::filesystem::exists(data_ / "TIMESH.NDX"));
    EXPECT_EQ(read("TIMESH.DB"), "");
}

TEST_F(TimeSheets, ByMouseAloneF6GoesNewestFirstPastADeletedOneAndF7DeletesTheOneShown) {
    Sheet first = SheetOf("E01", "Baker Tom", "0001"), second = SheetOf("E02", "Adams Sue", "0002"),
          third = SheetOf("E02", "Adams Sue", "0001");
    second.mark = '!';
    third.billed = 'B';
    write("TIMESH.DB", first.bytes() + second.bytes() + third.bytes());
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    click(session, 1, 53);  // Enter
    std::this_thread::sleep_for(200ms);
    click(session, 6, 55);  // Time Sheet
    ASSERT_TRUE(session.waitFor("Date worked")) << session.screen();
    std::this_thread::sleep_for(200ms);
    const auto clickAndSettle = [&](int r, int c) {
        click(session, r, c);
        std::this_thread::sleep_for(250ms);
        return settled(session);
    };
    const auto shownEmployee = [&] { return line(session, 4).substr(15, 4) + "/" + line(session, 8).substr(15, 4); };
    clickAndSettle(21, 40);  // F6 Back: the newest
    EXPECT_EQ(shownEmployee(), "E02 /0001");
    EXPECT_NE(line(session, 16).find("Billed B "), std::string::npos) << line(session, 16);
    EXPECT_NE(clickAndSettle(21, 40).find("Deleted Record"), std::string::npos);
    clickAndSettle(14, 40);  // OK
    EXPECT_EQ(shownEmployee(), "E02 /0001");  // the form keeps the one shown
    clickAndSettle(21, 40);
    EXPECT_EQ(shownEmployee(), "E01 /0001");
    clickAndSettle(21, 40);  // from the oldest on to the newest again
    EXPECT_EQ(shownEmployee(), "E02 /0001");
    EXPECT_NE(clickAndSettle(21, 50).find("Delete the record shown?"), std::string::npos);  // F7 Delete
    clickAndSettle(21, 49);  // Yes
    Sheet deleted = third;
    deleted.mark = '!';
    EXPECT_EQ(read("TIMESH.DB"), first.bytes() + second.bytes() + deleted.bytes());
    EXPECT_EQ(line(session, 4).substr(15, 4), "    ");  // a new form
    clickAndSettle(21, 60);  // Esc Done
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

// The day number of a date after February 1900: days since 12-31-1979.
std::string DayOf(std::chrono::year_month_day date) {
    const int days = (std::chrono::sys_days{date} - std::chrono::sys_days{std::chrono::year{1979} / 12 / 31}).count();
    return std::string{static_cast<char>(days & 0xFF), static_cast<char>((days >> 8) & 0xFF)};
}

// On 03-15-2040 by the machine's date the year 40 is 2040, where 2027 would make it 1940: the
// sheet typed with six digits is saved in 2040, and the report over March 2040, its dates typed
// with two-digit years too, lists it.
TEST_F(TimeSheets, OnALaterDayTwoDigitYearsTakeThatDaysCenturyInTheSheetAndInTheReportDates) {
    using std::chrono::March;
    Tmux session(TALY15_PATH, data_.string(), {}, {"VERDIMO_TODAY=2040-03-15"});
    start(session);
    EXPECT_NE(row(settled(session), 24).find("03-15-2040"), std::string::npos) << session.screen();
    open(session);
    type(session, "E01");
    press(session, {"Tab"});
    ASSERT_TRUE(session.waitFor("Baker Tom")) << session.screen();
    type(session, "031540");
    EXPECT_EQ(line(session, 6), "Date worked    03-15-2040");
    type(session, "0001");
    ASSERT_TRUE(session.waitFor("Smith John")) << session.screen();
    type(session, "03");
    ASSERT_TRUE(session.waitFor("Bookkeeping")) << session.screen();
    type(session, "2");
    press(session, {"Tab"});
    press(session, {"F3"});
    std::this_thread::sleep_for(300ms);
    Sheet added = SheetOf("E01", "Baker Tom", "0001");
    added.date = DayOf(std::chrono::year{2040} / March / 15);
    added.client = "C001", added.clientName = "Smith John", added.code = "03", added.description = "Bookkeeping";
    added.status = 'A', added.hours = Real(2), added.rate = Real(45.5), added.amount = Real(91);
    EXPECT_EQ(read("TIMESH.DB"), added.bytes());
    leave(session);

    press(session, {"Right", "E", "Enter"});  // from Enter to Reports, Employee
    ASSERT_TRUE(session.waitFor("Employee Production")) << session.screen();
    press(session, {"Down", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor("Report Dates")) << session.screen();
    type(session, "030140");
    type(session, "033140");
    press(session, {"F10"});
    ASSERT_TRUE(session.waitFor("Esc Done")) << session.screen();
    const std::string report = settled(session);
    EXPECT_NE(row(report, 1).find("03-15-2040"), std::string::npos) << report;
    EXPECT_NE(row(report, 2).find("From 03-01-2040 to 03-31-2040"), std::string::npos) << report;
    EXPECT_NE(report.find("Baker Tom"), std::string::npos) << report;
    EXPECT_NE(report.find("2.00"), std::string::npos) << report;
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

}  // namespace
}  // namespace e2e
