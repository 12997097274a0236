/*
 * Checks the reports from the data files to each of their outputs: the rows on screen, text, CSV,
 * paper and the program's own standard output. Most tests fill the directory with makeOffice or
 * with records of their own, then make a report in the process or run the program through a shell
 * and compare with expected rows written by hand. CSV is read back by a strict reader here and,
 * where they are installed, by Python and sqlite3 as well. Tests of the viewer queue their keys
 * and mouse events first and an Esc last, because ShowReport takes them from the queue and returns
 * on the Esc.
 */
#include <sys/wait.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <random>
#include <sstream>

#include "console/dates.h"
#include "console/input.h"
#include "formmodel/recordslot.h"
#include "platform/cp437.h"
#include "platform/printer.h"
#include "reports/cells.h"
#include "reports/daterange.h"
#include "reports/formdata.h"
#include "reports/output.h"
#include "reports/program.h"
#include "reports/viewer.h"
#include "tests/reports/office_fixture.h"

namespace reports {
namespace {

using testing::ShownRows;
using Lines = std::vector<std::string>;

// Only for texts known to be good: RangeOf gives nothing for an unreadable date or a range that
// runs backwards, and that must not be dereferenced. An empty text leaves its end of the range
// open.
DateRange Range(const char* first, const char* last) { return *RangeOf(first, last); }
const DateRange kAll = Range("", "");

// RFC 4180: fields separated by commas, records ended by CR LF, a quoted field doubling its quotes.
std::vector<Lines> ReadCsv(const std::string& text) {
    std::vector<Lines> records;
    Lines record;
    std::string field;
    // quoted is true between the quotes of a field; wasQuoted stays true until the field ends, so
    // that a second opening quote is noticed. The bytes "Baker, ""Bo""" with their outer quotes
    // read as follows: the first quote opens, the comma is kept as text, each doubled quote adds
    // one quote, and the last single one closes, which gives Baker, "Bo".
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"') field += c, ++i;
            else quoted = false;
        } else if (c == '"') {
            // A quote may open a field only as its very first character. Something like ab"c or
            // "ab""" followed by a new opening quote fails here, not silently losing the quote.
            EXPECT_TRUE(field.empty() && !wasQuoted) << "a quote inside an unquoted field";
            quoted = wasQuoted = true;
        } else if (c == ',') {
            record.push_back(field), field.clear(), wasQuoted = false;
        } else if (c == '\r') {
            // A CR inside quotes is text and does not come here. Outside them it has to be
            // followed by LF, which the step of i skips, so the LF is not taken for a stray one
            // below.
            EXPECT_EQ(text.substr(i, 2), "\r\n");
            ++i;
            record.push_back(field), field.clear(), wasQuoted = false;
            records.push_back(record), record.clear();
        } else {
            EXPECT_NE(c, '\n') << "a line end without CR";
            field += c;
        }
    }
    // Anything still held at the end means that the text stopped in the middle of a record or
    // before its CR LF.
    EXPECT_TRUE(field.empty() && record.empty() && !quoted) << "the last record is not ended";
    return records;
}

// Raw bytes of one field of every record of a file, as a damaged or foreign file may hold them.
void Patch(const char* form, const char* file, const char* fieldName, size_t record, const std::string& bytes) {
    // FormData supplies the record length and the field's place within it, so the tests need no
    // byte offsets of their own.
    FormData data(form, file);
    const auto slot = forms::FieldSlot(data.def(data.field(fieldName)), static_cast<size_t>(data.recordLength()));
    std::string all = support::ReadFile(file);
    // The byte position is the record number, counted from 0, times the record length, plus the
    // field's offset. As many bytes are replaced as are given, so the file keeps its length and
    // the later records stay in place; a text shorter than the field leaves the field's end as it
    // was.
    all.replace(record * static_cast<size_t>(data.recordLength()) + slot.offset, bytes.size(), bytes);
    support::WriteFile(file, all);
}

class ReportsTest : public testing::OfficeTest {
protected:
    // What a spreadsheet is given: texts that look like formulas, and an amount below zero.
    void addFormulaLikeTexts() {
        // The new records are appended to the files as they stand, so makeOffice has to come first
        // or there is no office to add to.
        std::string clients = support::ReadFile("CLIENT.DB");
        int n = 0;
        for (const char* name : {"=HYPERLINK(\"http://x.y\")", "@SUM(A1)", "+1 Plumbing", "-Dash, Co"})
            clients += record("CLIENT", {{"CLIENT", "F" + std::to_string(++n)}, {"NAME", name}});
        write("CLIENT.DB", clients);
        // 75.00 paid on 50.00 leaves a balance of -25.00. It starts with a minus sign as "-Dash,
        // Co" does, yet it is a number that has to be summed, where the name has to stay text.
        write("INVINP.DB", support::ReadFile("INVINP.DB") +
                               record("INVINP", {{"INVDATE", "02-25-2026"}, {"RETNUM", "0007"}, {"CLIENT", "F1"},
                                                 {"CLINAME", "=HYPERLINK(\"http://x.y\")"}, {"TOTAL", "50.00"}, {"PAID", "75.00"},
                                                 {"BALANCE", "-25.00"}, {"PRINTED", "P"}}));
    }
};

struct Case {
    const char* report;
    DateRange range;
    Lines rows;  // cells joined by "|", a total row led by "= "
};

// The whole list of rows is compared, so a deleted record, a wrong order or a missing total fails
// alike.
TEST_F(ReportsTest, EachReportListsItsLiveRecordsInOrderWithTotals) {
    makeOffice();
    // In EMPLOY3 the amounts of LEE1 are 300.00 + 188.13 = 488.13, of which only the 300.00 are
    // billed; with the 90.00 of KIM1 all employees come to 578.13, with 278.13 unbilled. The name
    // stands on an employee's first row only. INV2 is asked twice: from 2026 on, the invoice of
    // 12-30-2025 drops out and the total falls from 275.00 to 200.00. RET2 goes by due date, RET1
    // by number, and RET3 puts its total rows before each group as headings.
    const Case cases[] = {
        {"CLIENT1", kAll,
         {"ABB1|Abbott, Ann||||||S|0", "ADA1|Adams, Al|||||||",
          "BAK1|Baker, \"Bo\"|123-45-6789|03-04-1960|Baker, Cy|987-65-4321|05-06-1962|MJ|2"}},
        {"CLIENT2", kAll,
         {"Abbott, Ann|9 Oak Avenue|Springfield|IL|62701|(217) 555-0201|", "Adams, Al|||||(217) 555-0301|",
          "Baker, \"Bo\"|1 Elm Road|Chatham|IL|62629|(217) 555-0101|(217) 555-0102"}},
        {"EMPLOY1", kAll, {"KIM1|Kim, Kay||||||||06-30-2026", "LEE1|Lee, Lin|||||111-22-3333|01-02-2020||"}},
        {"EMPLOY2", kAll,
         {"KIM1|Kim, Kay|1|||", "||2|||", "||3|||", "||4|||", "||5|||", "||6|||", "||7|||", "||8|||",
          "LEE1|Lee, Lin|1|01|Individual Returns|$120.00", "||2|02|Business Returns|$150.50", "||3|||", "||4|||",
          "||5|||", "||6|||", "||7|||", "||8|||"}},
        // February: the line of March, the one of 2025 and the deleted one are left out.
        {"EMPLOY3", Range("02-01-2026", "02-28-2026"),
         {"KIM1|Kim, Kay|01|Individual Returns|1.00|$90.00|$0.00|$90.00", "= |Total KIM1|||1.00|$90.00|$0.00|$90.00",
          "LEE1|Lee, Lin|01|Individual Returns|2.50|$300.00|$300.00|$0.00",
          "||02|Business Returns|1.25|$188.13|$0.00|$188.13", "= |Total LEE1|||3.75|$488.13|$300.00|$188.13",
          "= |All employees|||4.75|$578.13|$300.00|$278.13"}},
        {"INV1", kAll,
         {"02-15-2026|0001|BAK1|Baker, Bo|$50.00|$55.25", "03-01-2026|0002|ABB1|Abbott, Ann|$100.00|$110.00",
          "= |||Total of 2 invoices|$150.00|$165.25"}},
        {"INV2", Range("01-01-2026", ""),
         {"02-20-2026|0003|Adams, Al|$200.00|$150.00|$50.00", "= ||Total of 1 invoice|$200.00|$150.00|$50.00"}},
        {"INV2", kAll,
         {"12-30-2025|0004|Abbott, Ann|$75.00|$75.00|$0.00", "02-20-2026|0003|Adams, Al|$200.00|$150.00|$50.00",
          "= ||Total of 2 invoices|$275.00|$225.00|$50.00"}},
        {"RET1", kAll,
         {"0001|ABB1|Abbott, Ann|1040|P|In preparation|05-15-2026|LEE1",
          "0002|BAK1|Baker, \"Bo\"|1040|I|Waiting for information||LEE1",
          "0003|ADA1|Adams, Al|1040|P|In preparation|04-15-2026|LEE1", "0006|ADA1|Adams, Al|1040|X||04-30-2026|LEE1"}},
        {"RET2", kAll,
         {"0003|ADA1|Adams, Al|1040|P|In preparation|04-15-2026|LEE1",
          "0001|ABB1|Abbott, Ann|1040|P|In preparation|05-15-2026|LEE1"}},
        {"RET3", kAll,
         {"= ||||I|Waiting for information|1 return|", "0002|BAK1|Baker, \"Bo\"|1040|I|Waiting for information||LEE1",
          "= ||||P|In preparation|2 returns|", "0001|ABB1|Abbott, Ann|1040|P|In preparation|05-15-2026|LEE1",
          "0003|ADA1|Adams, Al|1040|P|In preparation|04-15-2026|LEE1", "= ||||X|(no status text)|1 return|",
          "0006|ADA1|Adams, Al|1040|X||04-30-2026|LEE1"}},
        {"RET4", kAll, {"0002|BAK1|Baker, \"Bo\"|(217) 555-0101|(217) 555-0102|"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        const Report report = MakeReport(*FindReport(c.report), c.range);
        EXPECT_EQ(report.office, "Hill & Dale Tax");
        EXPECT_EQ(report.date, "12-22-2026");
        EXPECT_EQ(ShownRows(report), c.rows);
        std::vector<Cell> cells;
        // The joined texts do not say how many columns there should be, so each row, total rows
        // included, is checked to have one cell for each column.
        for (size_t row = 0; row < report.rows->size(); ++row) {
            report.rows->cells(row, cells);
            EXPECT_EQ(cells.size(), report.columns.size());
        }
    }
    EXPECT_EQ(MakeReport(*FindReport("EMPLOY3"), Range("02-01-2026", "02-28-2026")).range,
              "From 02-01-2026 to 02-28-2026");
}

// A report's CSV as written.
std::string Csv(const char* name, const DateRange& range = kAll, bool totals = false) {
    std::ostringstream out;
    WriteReport(*FindReport(name), range, Format::Csv, out, totals);
    return out.str();
}
Lines Records(const std::string& csv) {
    Lines joined;
    // ReadCsv checks the form of the CSV on the way, so each test that compares records also
    // checks quoting and line ends.
    for (const Lines& record : ReadCsv(csv)) joined.push_back(testing::Joined(record));
    return joined;
}

TEST_F(ReportsTest, CsvHasPlainNumbersIsoDatesOneHeadingAndTotalsOnlyAtTheEnd) {
    makeOffice();
    const DateRange february = Range("02-01-2026", "02-28-2026");
    struct CsvCase {
        const char* report;
        DateRange range;
        bool totals;
        Lines records;  // fields joined by "|"
    };
    // The first record of each list is the heading line. Where the screen leaves a repeated name
    // blank, CSV gives it on each row: KIM1 stands eight times in EMPLOY2. Total rows carry
    // "Total" in their first column and a bare count, 2 where the screen says "Total of 2
    // invoices". Without the totals flag they are missing altogether.
    const CsvCase cases[] = {
        // Dates ISO 8601, a count of dependants an integer, a quoted name read back whole.
        {"CLIENT1", kAll, false,
         {"ID|Name|SSN|Born|Spouse|Spouse SSN|Born|FS|Dep", "ABB1|Abbott, Ann||||||S|0", "ADA1|Adams, Al|||||||",
          "BAK1|Baker, \"Bo\"|123-45-6789|1960-03-04|Baker, Cy|987-65-4321|1962-05-06|MJ|2"}},
        {"INV1", kAll, false,
         {"Date|No.|ID|Client|Amount|Total", "2026-02-15|0001|BAK1|Baker, Bo|50.00|55.25",
          "2026-03-01|0002|ABB1|Abbott, Ann|100.00|110.00"}},
        {"INV1", kAll, true,
         {"Date|No.|ID|Client|Amount|Total", "2026-02-15|0001|BAK1|Baker, Bo|50.00|55.25",
          "2026-03-01|0002|ABB1|Abbott, Ann|100.00|110.00", "Total|||2|150.00|165.25"}},
        // Every row names its employee; the totals follow the rows, each employee's, then all.
        {"EMPLOY3", february, true,
         {"ID|Employee|Code|Work|Hours|Amount|Billed|Unbilled", "KIM1|Kim, Kay|01|Individual Returns|1.00|90.00|0.00|90.00",
          "LEE1|Lee, Lin|01|Individual Returns|2.50|300.00|300.00|0.00", "LEE1|Lee, Lin|02|Business Returns|1.25|188.13|0.00|188.13",
          "Total|Total KIM1|||1.00|90.00|0.00|90.00", "Total|Total LEE1|||3.75|488.13|300.00|188.13",
          "Total|All employees|||4.75|578.13|300.00|278.13"}},
        {"EMPLOY2", kAll, false,
         {"ID|Name|Slot|Code|Description|Rate", "KIM1|Kim, Kay|1|||", "KIM1|Kim, Kay|2|||", "KIM1|Kim, Kay|3|||",
          "KIM1|Kim, Kay|4|||", "KIM1|Kim, Kay|5|||", "KIM1|Kim, Kay|6|||", "KIM1|Kim, Kay|7|||", "KIM1|Kim, Kay|8|||",
          "LEE1|Lee, Lin|1|01|Individual Returns|120.00", "LEE1|Lee, Lin|2|02|Business Returns|150.50", "LEE1|Lee, Lin|3|||",
          "LEE1|Lee, Lin|4|||", "LEE1|Lee, Lin|5|||", "LEE1|Lee, Lin|6|||", "LEE1|Lee, Lin|7|||", "LEE1|Lee, Lin|8|||"}},
        // The group headings of the screen are totals here: a count per status, at the end.
        {"RET3", kAll, true,
         {"No.|ID|Client|Type|S|Status|Due|Prep", "0002|BAK1|Baker, \"Bo\"|1040|I|Waiting for information||LEE1",
          "0001|ABB1|Abbott, Ann|1040|P|In preparation|2026-05-15|LEE1", "0003|ADA1|Adams, Al|1040|P|In preparation|2026-04-15|LEE1",
          "0006|ADA1|Adams, Al|1040|X||2026-04-30|LEE1", "Total||||I|Waiting for information|1|",
          "Total||||P|In preparation|2|", "Total||||X|(no status text)|1|"}},
    };
    for (const CsvCase& c : cases) {
        SCOPED_TRACE(std::string(c.report) + (c.totals ? " --totals" : ""));
        EXPECT_EQ(Records(Csv(c.report, c.range, c.totals)), c.records);
    }
    // This looks at the bytes themselves, which the reader above would hide: 31 characters of
    // headings, CR LF, then the 2 of 2026, 34 in all. Nothing may stand before the headings or
    // between them and the first row.
    EXPECT_EQ(Csv("INV1").substr(0, 34), "Date,No.,ID,Client,Amount,Total\r\n2");
}

// A command's status and what it wrote to standard output (and standard error with `2>&1`).
struct Ran {
    int status;
    std::string out;
};
Ran Shell(const std::string& command) {
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    // The output is read to its end before pclose waits for the command; a command with more to
    // say than the pipe holds would otherwise be cut off.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    // A command that was ended by a signal has no exit status and gets -1, which no test takes for
    // a success or an ordinary refusal.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}
bool Installed(const char* tool) { return Shell(std::string("command -v ") + tool + " >/dev/null").status == 0; }

TEST_F(ReportsTest, SqliteAndPythonReadTheCsvBackAndItsSumsAreTheTotals) {
    // The test depends on tools of the machine, so it is skipped where either is missing.
    if (!Installed("python3") || !Installed("sqlite3")) GTEST_SKIP() << "python3 or sqlite3 is not installed";
    makeOffice();
    addFormulaLikeTexts();
    // Python's csv module: every record read back as written, in UTF-8.
    const std::string python =
        "python3 -c 'import csv, sys\n"
        "for row in csv.reader(open(sys.argv[1], newline=\"\", encoding=\"utf-8\")): print(\"|\".join(row))' ";
    // Each report of the catalogue goes to a file with its totals, and Python has to find the same
    // records as ReadCsv. Two independent readers agreeing means that the quoting does not rest on
    // a habit of this file's own reader.
    for (const auto& info : Catalogue()) {
        SCOPED_TRACE(info.name);
        const std::string csv = Csv(std::string(info.name).c_str(), kAll, true);
        support::WriteFile("report.csv", csv);
        const Ran read = Shell(python + "report.csv");
        ASSERT_EQ(read.status, 0) << read.out;
        std::string expected;
        for (const std::string& record : Records(csv)) expected += record + "\n";
        EXPECT_EQ(read.out, expected);
    }
    const Lines clients = Records(Csv("CLIENT2"));
    // In CSV these names are led by an apostrophe, so that a spreadsheet takes them for text and
    // does not run them as formulas. The name is the first field of CLIENT2, and the "|" after it
    // makes sure that it is the whole field.
    for (const char* formula : {"'=HYPERLINK(\"http://x.y\")", "'@SUM(A1)", "'+1 Plumbing", "'-Dash, Co"})
        EXPECT_NE(std::find_if(clients.begin(), clients.end(), [&](const std::string& r) { return r.starts_with(std::string(formula) + "|"); }),
                  clients.end()) << formula;

    // sqlite3 imports each report; the sum of a column over the rows is the total row's value.
    struct Sum {
        const char* report;
        const char* column;
        const char* total;  // the condition that picks the total of all
        const char* value;
    };
    // INV2 has three printed invoices after the addition: balances of 50.00, 0.00 and -25.00 make
    // 25.00, and payments of 150.00, 75.00 and 75.00 make 300.00. The hours of EMPLOY3 are 2.50 +
    // 1.00 + 1.25 + 0.75 + 4.00 = 9.50. A balance written as text with an apostrophe would spoil
    // the first of these sums.
    for (const Sum& sum : {Sum{"INV1", "Amount", "Date = 'Total'", "150.00"}, Sum{"INV1", "Total", "Date = 'Total'", "165.25"},
                           Sum{"INV2", "Balance", "Date = 'Total'", "25.00"}, Sum{"INV2", "Paid", "Date = 'Total'", "300.00"},
                           Sum{"EMPLOY3", "Hours", "Employee = 'All employees'", "9.50"},
                           Sum{"EMPLOY3", "Unbilled", "Employee = 'All employees'", "368.13"}}) {
        SCOPED_TRACE(std::string(sum.report) + " " + sum.column);
        support::WriteFile("report.csv", Csv(sum.report, kAll, true));
        // The first query adds up the ordinary rows, the second reads the total row itself. Rows
        // marked Total have to be left out of the sum or it would count twice. The mark stands in
        // the first column, which is ID for EMPLOY3 and Date for the invoices. EMPLOY3 has several
        // total rows, so the one of all employees is picked by its name.
        const std::string query = std::string("SELECT printf('%.2f', sum(\"") + sum.column + "\")) FROM t WHERE \"" +
                                  (std::string(sum.report) == "EMPLOY3" ? "ID" : "Date") + "\" <> 'Total'; SELECT \"" +
                                  sum.column + "\" FROM t WHERE " + sum.total + ";";
        const Ran ran = Shell("sqlite3 :memory: '.import --csv report.csv t' \"" + query + "\"");
        ASSERT_EQ(ran.status, 0) << ran.out;
        // Both queries have to print the same value, each on a line of its own.
        EXPECT_EQ(ran.out, std::string(sum.value) + "\n" + sum.value + "\n");
    }
}

// None of the data files exists here, only the two library files, and a missing file has to count
// as an empty one for each report. The office name is blank for the same reason.
TEST_F(ReportsTest, AnEmptyDirectoryHasNothingToList) {
    for (const auto& info : Catalogue()) {
        SCOPED_TRACE(info.name);
        const Report report = MakeReport(info, kAll);
        EXPECT_EQ(report.rows->size(), 0u);
        EXPECT_EQ(report.office, "");
        std::ostringstream text;
        WriteReport(info, kAll, Format::Text, text);
        EXPECT_TRUE(text.str().ends_with(std::string("\n") + std::string(kNothingToList) + "\n")) << text.str();
        std::ostringstream csv;
        WriteReport(info, kAll, Format::Csv, csv, true);
        // Totals are asked for, yet with no rows there is no total row either: one record, the
        // headings, is all.
        EXPECT_EQ(ReadCsv(csv.str()).size(), 1u) << "the headings alone";
    }
}

TEST_F(ReportsTest, DamagedRecordsShowAsBlanksOrMarksNeverAsRawBytes) {
    makeOffice();
    // Client 1 (Baker): a name with escape and bell bytes, a birth date past the last day there
    // is; then a piece of a record at the end of the file.
    Patch("CLIENT", "CLIENT.DB", "NAME", 0, "\x1b[2J\x07" "Evil\x7f      ");
    // The two bytes are a day number with the low byte first: 0 + 127 * 256 = 32512. Such a day is
    // shown as ten percent signs, as the first row below expects.
    Patch("CLIENT", "CLIENT.DB", "BORN", 0, std::string("\x00\x7f", 2));  // day 32512
    // 100 bytes are less than a whole client record, so they must not become a fourth row.
    write("CLIENT.DB", support::ReadFile("CLIENT.DB") + std::string(100, 'x'));
    // Invoice 1 (Abbott, pending): a total that is not a number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string nanBytes(8, '\0');
    // The bytes are copied just as this machine holds the number, since no field text would
    // produce a NaN through record.
    std::memcpy(nanBytes.data(), &nan, 8);
    Patch("INVINP", "INVINP.DB", "TOTAL", 0, nanBytes);
    // The first time-sheet line: an amount that is not a number either. The second: escape and
    // form feed bytes in its employee and work code, which the report groups by.
    Patch("TIMESH", "TIMESH.DB", "AMOUNT", 0, nanBytes);
    Patch("TIMESH", "TIMESH.DB", "EMPLOYEE", 1, "K\x1bM1");
    // The literal is in two pieces because a hex escape takes in all hex digits that follow;
    // "\x0c1" would be read as one escape. "Evil" is set apart from "\x07" above for the same
    // reason, E being a hex digit.
    Patch("TIMESH", "TIMESH.DB", "WORKCODE", 1, "\x0c" "1");

    const Report clients = Make("CLIENT1");
    ASSERT_EQ(clients.rows->size(), 3u) << "the piece at the end is left out";
    // Escape, bell and delete each become one question mark, and the printable bytes between them
    // stay. The patched name is longer than the one it replaces, so nothing of that is left over.
    EXPECT_EQ(ShownRows(clients)[0], "BAK1|?[2J?Evil?|123-45-6789|%%%%%%%%%%|Baker, Cy|987-65-4321|05-06-1962|MJ|2");

    // The unreadable total shows as "?" and is left out of its sum, 55.25 being the other invoice
    // alone. The row still counts among the 2 invoices, and its amount still goes into the 150.00.
    EXPECT_EQ(ShownRows(Make("INV1")), (Lines{"02-15-2026|0001|BAK1|Baker, Bo|$50.00|$55.25",
                                              "03-01-2026|0002|ABB1|Abbott, Ann|$100.00|?",
                                              "= |||Total of 2 invoices|$150.00|$55.25"}));
    const Report production = MakeReport(*FindReport("EMPLOY3"), Range("02-01-2026", "02-28-2026"));
    // Without the NaN of LEE1's first line, 578.13 falls by 300.00 to 278.13. That line was the
    // only billed one of February, so the billed sum is 0.00. Its 2.50 hours are sound and remain
    // in the 4.75.
    EXPECT_EQ(ShownRows(production).back(), "= |All employees|||4.75|$278.13|$0.00|$278.13");
    EXPECT_EQ(ShownRows(production)[0], "K?M1|Kim, Kay|?1|Individual Returns|1.00|$90.00|$0.00|$90.00");
    EXPECT_EQ(ShownRows(production)[1], "= |Total K?M1|||1.00|$90.00|$0.00|$90.00");

    // Neither the screen's lines nor CSV carry a control byte.
    for (const auto& info : Catalogue()) {
        // Each report is written in both formats from the damaged files. Apart from the line ends,
        // no byte below 32 may come through, since a terminal would act on it.
        std::ostringstream csv, text;
        WriteReport(info, kAll, Format::Csv, csv, true);
        WriteReport(info, kAll, Format::Text, text);
        for (const std::string& out : {csv.str(), text.str()})
            for (const char c : out) EXPECT_TRUE(c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 32) << info.name;
    }

    // Without the client file the returns needing information are still listed, without phones.
    std::remove("CLIENT.DB");
    // The phones come from the client file, and the rest of the row from the return itself, so
    // only the phone cells go blank.
    EXPECT_EQ(ShownRows(Make("RET4")), Lines{"0002|BAK1|Baker, \"Bo\"|||"});
}

// The lines of a text with the line where `text` stands, and the column where it ends there.
size_t EndOf(const std::string& lines, const std::string& line, const std::string& text) {
    std::istringstream in(lines);
    for (std::string each; std::getline(in, each);)
        if (each.find(line) != std::string::npos && each.find(text) != std::string::npos) return each.find(text) + text.size();
    // Columns start at 0 and the end of a text lies past it, so 0 can only mean that no line holds
    // both texts.
    return 0;
}

TEST_F(ReportsTest, AValueWiderThanItsFieldWidensItsColumnOnScreenInTextAndOnPaper) {
    makeOffice();
    // Hours of 9,999.00 fill their field; their sums do not, nor amounts of millions.
    const auto line = [&](const char* code) {
        return record("TIMESH", {{"EMPLOYEE", "LEE1"}, {"EMPNAME", "Lee, Lin"}, {"WORKED", "02-01-2026"}, {"WORKCODE", code},
                                 {"WORKDESC", "Tax"}, {"HOURS", "9999.00"}, {"AMOUNT", "600000.00"}});
    };
    // Two lines a code give 2 * 9,999.00 = 19,998.00 hours and 2 * 600,000.00 = 1,200,000.00; both
    // codes together make 39,996.00 and 2,400,000.00. Each sum is wider than the values entered,
    // and the widest stands in the last row, after the narrower ones.
    write("TIMESH.DB", line("01") + line("01") + line("02") + line("02"));
    const Report report = MakeReport(*FindReport("EMPLOY3"), kAll);
    EXPECT_EQ(ShownRows(report).back(), "= |All employees|||39,996.00|$2,400,000.00|$0.00|$2,400,000.00");

    std::ostringstream text;
    WriteReport(*FindReport("EMPLOY3"), kAll, Format::Text, text);
    platform::printer().setTarget("PRINTER.PRN");
    PrintReport(report);
    std::string paper = support::ReadFile("PRINTER.PRN");
    // Each CR becomes a line end of its own, so that EndOf, which splits at LF, sees the printed
    // lines separately.
    std::replace(paper.begin(), paper.end(), '\r', '\n');
    menus::ScreenSetup setup;
    // The Esc waits in the queue before the viewer opens; it ends the viewer, and the screen is
    // read as it was left.
    backend.key(platform::CharKey(platform::ascii::kEsc));
    ShowReport(report, setup);
    const std::string screen = platform::HeadlessBackend::ScreenText(platform::machine());
    for (const std::string& out : {text.str(), paper, screen}) {
        EXPECT_EQ(out.find('%'), std::string::npos) << out;
        // Each number ends where its heading does: the rows of a code, and the totals.
        const size_t hours = EndOf(out, "Hours", "Hours"), amount = EndOf(out, "Amount", "Amount");
        // Without this check the comparisons below could pass with nothing found, since EndOf
        // returns 0 for a missing heading and for a missing number alike.
        EXPECT_GT(hours, 0u) << out;
        EXPECT_EQ(EndOf(out, "Tax", "19,998.00"), hours) << out;
        EXPECT_EQ(EndOf(out, "All employees", "39,996.00"), hours) << out;
        EXPECT_EQ(EndOf(out, "Tax", "$1,200,000.00"), amount) << out;
        EXPECT_EQ(EndOf(out, "All employees", "$2,400,000.00"), amount) << out;
    }
}

TEST_F(ReportsTest, EveryDayReadsAsTheCalendarOfDayNumbersHasIt) {
    for (const forms::FieldType type : {forms::FieldType::Date, forms::FieldType::DateDMY}) {
        forms::FieldDef def;
        def.setFieldType(type);
        def.setLeftCol(1);
        def.setRightCol(10);
        // The loop runs one day past either end, so the days without a calendar date are tried
        // too. The assertions inside stop at the first wrong day, which keeps a general mistake
        // from filling the log with thousands of lines.
        for (int day = console::kFirstDay - 1; day <= console::kLastDay + 1; ++day) {
            const Cell cell{Cell::Kind::Date, {}, static_cast<double>(day), &def};
            const std::string monthFirst = console::DaysToDate(day);
            const std::string shown = type == forms::FieldType::Date ? monthFirst : console::DaysToDayFirstDate(day);
            std::string csv;
            AppendCsv(csv, cell);
            // The ISO form is cut out of the month-first text: 01-05-2027 gives 2027, then 01,
            // then 05. It is the same for both field types, although the day-first type looks
            // different on screen. A text of percent signs has no parts to rearrange and is
            // expected in CSV unchanged.
            const std::string iso = monthFirst[0] == '%' ? monthFirst
                                                         : monthFirst.substr(6) + "-" + monthFirst.substr(0, 2) + "-" + monthFirst.substr(3, 2);
            ASSERT_EQ(Shown(cell), shown) << day;
            ASSERT_EQ(csv, iso) << day;
        }
    }
}

TEST_F(ReportsTest, ANumberInCsvHasTheDigitsTheScreenShowsWithoutItsCurrencyAndSeparators) {
    // 2.675 is held in binary slightly below that value, so rounding the stored number would give
    // 2.67; rounding its shortest text gives 2.68. Negative halves go away from zero, -1.005 to
    // -1.01. 0.1f is widened to a double with further digits, which two decimals hide again.
    struct Number {
        forms::FieldType type;
        int decimals;
        double value;
        const char* csv;
    };
    // Halves round up on the shortest text of the value, as the screens round: 0.125 is 0.13.
    for (const Number& n : {Number{forms::FieldType::Money, 2, 1247.5, "1247.50"}, Number{forms::FieldType::Money, 2, 0.125, "0.13"},
                            Number{forms::FieldType::Money, 2, 2.675, "2.68"}, Number{forms::FieldType::Money, 2, -1.005, "-1.01"},
                            Number{forms::FieldType::Money, 2, -25, "-25.00"}, Number{forms::FieldType::Money, 2, 211285870, "211285870.00"},
                            Number{forms::FieldType::Double, 2, 9.995, "10.00"}, Number{forms::FieldType::Integer, 0, 7, "7"},
                            Number{forms::FieldType::Single, 2, 0.1f, "0.10"}, Number{forms::FieldType::Double, 0, 12.5, "13"}}) {
        SCOPED_TRACE(n.csv);
        forms::FieldDef def;
        def.setFieldType(n.type);
        def.setDecimals(n.decimals);
        def.setLeftCol(1);
        // Columns 1 to 8 make a field of eight characters. $211,285,870.00 needs 15, so that value
        // also shows that a number is not cut to its field.
        def.setRightCol(8);
        const Cell cell{Cell::Kind::Number, {}, n.value, &def};
        std::string csv;
        AppendCsv(csv, cell);
        EXPECT_EQ(csv, n.csv);
        std::string digits = Shown(cell);
        // With the currency sign and separators removed, the screen's text must match the CSV
        // digit for digit, the minus sign included.
        std::erase_if(digits, [](char c) { return c == '$' || c == ','; });
        EXPECT_EQ(digits, n.csv);
    }
    // Amounts of every size and cents, the largest near where a cent is no longer exact.
    forms::FieldDef money;
    money.setFieldType(forms::FieldType::Money);
    money.setDecimals(2);
    money.setLeftCol(1);
    money.setRightCol(8);
    // The fixed seed gives the same 20,000 values on each run, so a failure can be repeated.
    std::mt19937_64 random(7);
    for (int k = 0; k < 20000; ++k) {
        // The remainder of 0 to 14 less 3 gives powers of ten from 0.001 to 100,000,000,000. They
        // are applied to amounts between -10,000.00 and 10,000.00, which reaches both fractions of
        // a cent and 15-digit sums.
        const double scale = std::pow(10.0, static_cast<double>(random() % 15) - 3);
        double value = static_cast<double>(static_cast<int64_t>(random() % 2000001) - 1000000) / 100 * scale;
        // Each third value moves to the next double above it, so that it lies just off a round
        // decimal, where two ways of rounding would be most likely to part.
        if (k % 3 == 0) value = std::nextafter(value, 1e300);
        // These values replace the random one, some twenty in all. They run from half of 2^52 /
        // 100, about 22.5 million million, up to just below the whole of it.
        if (k % 1000 == 0) value = std::ldexp(1.0, 52) / 100 * (1 - 1.0 / (k + 2));
        const Cell cell{Cell::Kind::Number, {}, value, &money};
        std::string csv, digits = Shown(cell);
        AppendCsv(csv, cell);
        std::erase_if(digits, [](char c) { return c == '$' || c == ','; });
        // The hexadecimal form in the message names the exact double, which a decimal print could
        // blur.
        ASSERT_EQ(csv, digits) << std::hexfloat << value;
    }
}

TEST_F(ReportsTest, NamesSharingLongBeginningsSortByTheirWholeTextAndEqualOnesKeepTheFileOrder) {
    // Names that agree in their first 8, 16 and 24 bytes, blanks before some, and many alike.
    const char* const beginnings[] = {"Smith, Jonathan", "Smith, Jonathan Q", "Smith, Jonathan Quincy Jr", "Smithers",
                                      "Smith", " Smith, Jonathan"};
    std::vector<std::pair<std::string, std::string>> clients;  // name, identifier
    std::string file;
    for (int n = 0; n < 1500; ++n) {
        std::string name = beginnings[(n * 7) % 6];
        // One name in five stays bare, so equal names recur. The cut to 26 characters matters for
        // "Smith, Jonathan Quincy Jr", which has 25: of the added blank and letter only the blank
        // remains. Trimmed, all 250 names with this beginning are the same, and only the file
        // order can tell them apart.
        if (n % 5 != 0) name = (name + " " + std::string(1, static_cast<char>('A' + n % 3))).substr(0, 26);
        const std::string id = std::to_string(1000 + n);
        clients.emplace_back(name, id);
        file += record("CLIENT", {{"CLIENT", id}, {"NAME", name}});
    }
    write("CLIENT.DB", file);
    // A stable sort leaves equal names in the order they were added, which is the order in the
    // file, so it states exactly what the report has to give.
    std::stable_sort(clients.begin(), clients.end(), [](const auto& a, const auto& b) {
        const auto trim = [](const std::string& s) {
            // Blanks at both ends are ignored: " Smith, Jonathan" has to sort with "Smith,
            // Jonathan", not before all others. No name is all blanks, so a first character is
            // always found.
            const size_t first = s.find_first_not_of(' ');
            return s.substr(first, s.find_last_not_of(' ') + 1 - first);
        };
        return trim(a.first) < trim(b.first);
    });
    const Report report = Make("CLIENT1");
    ASSERT_EQ(report.rows->size(), clients.size());
    const Lines rows = ShownRows(report);
    // The identifiers run from 1000 to 2499, so the first four characters of a row are the whole
    // identifier. It alone tells clients of the same name apart.
    for (size_t k = 0; k < rows.size(); ++k) ASSERT_EQ(rows[k].substr(0, 4), clients[k].second) << k;
}

TEST_F(ReportsTest, ShortRowsFillingSeveralBlocksAreListedWhole) {
    // Rows of a few bytes each, so that blocks of kept rows fill to their last bytes.
    constexpr int kClients = 80000;
    std::vector<std::string> kinds;  // client n is of kind n % 338: its name's letter and length
    // Each kind is laid out once through the form and its bytes are then repeated, which saves
    // making 80,000 records one by one. For k = 25 the letter is z and the length 1 + 25 % 13 =
    // 13.
    for (int k = 0; k < 26 * 13; ++k)
        kinds.push_back(record("CLIENT", {{"CLIENT", std::to_string(k)}, {"NAME", std::string(1 + k % 13, 'a' + k % 26)}}));
    std::string file;
    for (int n = 0; n < kClients; ++n) file += kinds[n % kinds.size()];
    write("CLIENT.DB", file);
    const std::string csv = Csv("CLIENT2");
    // One line end for each client and one for the headings, 80,001 in all: no row is lost or
    // doubled where one block ends and the next begins.
    EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), kClients + 1);
    // z sorts last, and its names have 13 letters. The six commas stand for the six empty fields
    // after the name, so the last row is complete too.
    EXPECT_TRUE(csv.ends_with("\r\nzzzzzzzzzzzzz,,,,,,\r\n")) << csv.substr(csv.size() - 60);
}

TEST_F(ReportsTest, TheWheelAndTheLegendScrollTheRows) {
    Report report;
    report.columns = {Column{"No.", true}};
    std::vector<std::vector<std::string>> rows;
    for (int n = 1; n <= 40; ++n) rows.push_back({std::to_string(n)});
    report.rows = std::make_unique<testing::TextRows>(rows);
    int present = 0;
    // The mouse is reset once before the first wheel event is queued; the value handed back is not
    // looked at.
    console::MouseReset(present);
    menus::ScreenSetup setup;
    // 19 rows show at a time; the wheel moves three a step and stops at either end.
    struct Scroll {
        std::vector<int> steps;
        bool pgUp;  // then a click on "PgUp"
        const char* shown;
    };
    for (const Scroll& c : {Scroll{{2}, false, "Lines 7-25 of 40"}, Scroll{{2, -1}, false, "Lines 4-22 of 40"},
                            Scroll{{100}, false, "Lines 22-40 of 40"}, Scroll{{-5}, false, "Lines 1-19 of 40"},
                            Scroll{{100}, true, "Lines 3-21 of 40"}}) {
        SCOPED_TRACE(c.shown);
        for (int steps : c.steps) backend.wheel(steps), backend.pause(20);
        // The click goes to row 25, the bottom line that holds the legend and, as read below, the
        // line count. If the legend is laid out differently, column 14 has to follow "PgUp".
        if (c.pgUp) backend.click(25, 14), backend.pause(20);
        backend.key(platform::CharKey(platform::ascii::kEsc));
        ShowReport(report, setup);
        const std::string bottom = platform::HeadlessBackend::RowText(platform::machine(), 25);
        EXPECT_NE(bottom.find(c.shown), std::string::npos) << bottom;
    }
}

TEST_F(ReportsTest, SidewaysTheIdentifyingColumnsStayAndTheTitleSaysWhatLiesToTheRight) {
    // Two columns that say whose row it is, then six of 15 characters: 112 columns in all.
    Report report;
    report.name = "TEST";
    report.title = "Wide";
    report.date = "01-05-2027";
    report.columns = {Column{"ID"}, Column{"Name"}};
    for (char c = 'A'; c <= 'F'; ++c) report.columns.push_back(Column{std::string(1, c) + "-column"});
    // The first two columns stay in place while the others move, so that a row can still be told
    // from its neighbours.
    report.fixedColumns = 2;
    std::vector<std::string> row = {"ID01", "Somebody"};
    for (char c = 'A'; c <= 'F'; ++c) row.push_back(std::string(15, c));
    report.rows = std::make_unique<testing::TextRows>(std::vector<std::vector<std::string>>{row});
    menus::ScreenSetup setup;
    const auto more = [](const std::string& title) { return title.find("more columns →") != std::string::npos; };
    struct Sideways {
        int displayColumns;
        std::vector<platform::BiosKey> keys;
        const char* first;  // the row as the screen shows it, from its start
        bool moreToTheRight;
    };
    const auto right = platform::ExtendedKey(platform::scan::kRight), left = platform::ExtendedKey(platform::scan::kLeft);
    const auto home = platform::ExtendedKey(platform::scan::kHome);
    // The fixed columns take 13 characters and each further one 16 with its blank. On 80 columns
    // four of them fit whole, 13 + 4 * 16 = 77. Two presses of Right therefore bring C to F into
    // view, and the other three presses change nothing. All six take 109, which 132 columns hold,
    // so Right has nothing to do there.
    for (const Sideways& c : {Sideways{80, {}, "ID01 Somebody AAAAAAAAAAAAAAA BBBBBBBBBBBBBBB CCC", true},
                              Sideways{80, {right}, "ID01 Somebody BBBBBBBBBBBBBBB CCCCCCCCCCCCCCC DDD", true},
                              // Once the last column shows whole, Right goes no further.
                              Sideways{80, {right, right, right, right, right}, "ID01 Somebody CCCCCCCCCCCCCCC DDDDDDDDDDDDDDD EEEEEEEEEEEEEEE FFFFFFFFFFFFFFF", false},
                              Sideways{80, {right, right, left}, "ID01 Somebody BBBBBBBBBBBBBBB", true},
                              Sideways{80, {right, right, home}, "ID01 Somebody AAAAAAAAAAAAAAA", true},
                              // A wider terminal shows more of them, here all.
                              Sideways{132, {}, "ID01 Somebody AAAAAAAAAAAAAAA BBBBBBBBBBBBBBB CCCCCCCCCCCCCCC DDDDDDDDDDDDDDD EEEEEEEEEEEEEEE FFFFFFFFFFFFFFF", false},
                              Sideways{132, {right}, "ID01 Somebody AAAAAAAAAAAAAAA", false}}) {
        SCOPED_TRACE(std::to_string(c.displayColumns) + " columns, " + c.first);
        // The width is set before the viewer opens, as each case begins with a display of its own
        // size.
        backend.columns = c.displayColumns;
        for (const auto key : c.keys) backend.key(key);
        backend.key(platform::CharKey(platform::ascii::kEsc));
        ShowReport(report, setup);
        const auto& machine = platform::machine();
        // The headings are padded to the widest cell below them, "ID" to 4 and "Name" to 8. They
        // must not move in any of the cases.
        EXPECT_TRUE(platform::HeadlessBackend::RowText(machine, 4).starts_with("ID   Name     ")) << platform::HeadlessBackend::ScreenText(machine);
        EXPECT_TRUE(platform::HeadlessBackend::RowText(machine, 6).starts_with(c.first)) << platform::HeadlessBackend::ScreenText(machine);
        EXPECT_EQ(more(platform::HeadlessBackend::RowText(machine, 1)), c.moreToTheRight) << platform::HeadlessBackend::RowText(machine, 1);
    }
}

// The program itself, run in the data directory.
// today: the day the program takes for today (VERDIMO_TODAY, YYYY-MM-DD); the machine's when empty.
Ran Program(const std::string& arguments, const std::string& today = "") {
    // The assignment before the command holds for that one run only and leaves the environment of
    // the tests alone. Standard error joins the output, so the tests find messages in out.
    return Shell((today.empty() ? "" : "VERDIMO_TODAY=" + today + " ") + TALY15_1_PATH + " " + arguments + " 2>&1");
}

TEST_F(ReportsTest, TheProgramWritesCsvAndRefusesAnUnknownReportWithTheList) {
    makeOffice();
    // The name is given in small letters here and still finds CLIENT2. The output is compared with
    // what the library writes from the same directory, byte for byte.
    const Ran csv = Program("client2 --csv");
    EXPECT_EQ(csv.status, 0);
    std::ostringstream expected;
    WriteReport(*FindReport("CLIENT2"), kAll, Format::Csv, expected);
    EXPECT_EQ(csv.out, expected.str());
    EXPECT_TRUE(Program("EMPLOY3 --csv --totals --from 02-01-2026 --to 02-28-2026").out.ends_with("Total,All employees,,,4.75,578.13,300.00,278.13\r\n"));
    EXPECT_EQ(Program("INV1 --text --totals").status, 2) << "--totals goes with --csv";

    const Ran unknown = Program("NOPE");
    // Status 2 stands for a command line that is refused; a report that fails while it is made
    // ends with 1, as the tests further down expect.
    EXPECT_EQ(unknown.status, 2);
    for (const auto& info : Catalogue()) EXPECT_NE(unknown.out.find(std::string(info.name)), std::string::npos) << info.name;
    EXPECT_EQ(Program("RET1 --from 13-01-2026 --csv").status, 2);
}

// On 01-05-2027: a two-digit year lies within 1938 to 2037.
TEST_F(ReportsTest, DatesAreTakenInTheirUsualFormsAndAnythingElseIsRefused) {
    clock.set({2027, 1, 5, 9, 0, 0, 0});
    // With 2027 as today the two-digit year 37 is 2037 and 38 is 1938, the two ends of the window.
    // Four digits are taken as they stand, so 1927 is accepted although it lies outside.
    // 01-01-1900 and 11-17-2065 are the first and last days that can be read.
    const std::pair<const char*, const char*> read[] = {
        {"01-05-2027", "01-05-2027"}, {"1/5/2027", "01-05-2027"},   {"01/05/2027", "01-05-2027"},
        {"2027-01-05", "01-05-2027"}, {"2027-1-5", "01-05-2027"},   {"1-5-27", "01-05-2027"},
        {"12/31/37", "12-31-2037"},   {"1/1/38", "01-01-1938"},     {"1/1/1927", "01-01-1927"},
        {" 01-05-2027 ", "01-05-2027"}, {"02-29-2028", "02-29-2028"}, {"01-01-1900", "01-01-1900"},
        {"11-17-2065", "11-17-2065"},
    };
    for (const auto& [text, day] : read) {
        const std::optional<int> days = ReadDay(text);
        EXPECT_EQ(days ? console::DaysToDate(*days) : "refused", day) << text;
    }
    // Among the refused are the days just outside the calendar, 12-31-1899 and 11-18-2065,
    // February 29 of a year that is no leap year, years of three or five digits, two different
    // separators in one date, and a date in ISO order with a two-digit year. None of them may be
    // corrected to a nearby day.
    for (const char* text : {"", "27", "1-5", "01-05-027", "01-05-202", "01-05-20271", "13-01-2027", "00-01-2027",
                             "02-30-2027", "02-29-2027", "01-05/2027", "1.5.2027", "01-05-2027x", "x01-05-2027",
                             "12-31-1899", "11-18-2065", "2027-13-01", "27-01-05", "100-1-2027", "1--5-2027"}) {
        EXPECT_EQ(ReadDay(text), std::nullopt) << text;
    }

    const int jan1 = *ReadDay("01-01-2027"), jan31 = *ReadDay("01-31-2027");
    EXPECT_EQ(RangeTitle(Range("", "")), "All dates");
    EXPECT_EQ(RangeTitle(Range("  -  -19  ", "  -  -20  ")), "All dates");  // the date form's blank dates
    EXPECT_EQ(RangeTitle(Range("01-01-2027", "")), "From 01-01-2027 on");
    EXPECT_EQ(RangeTitle(Range("", "1/31/27")), "Up to 01-31-2027");
    EXPECT_EQ(RangeTitle({jan1, jan31}), "From 01-01-2027 to 01-31-2027");
    // A range that runs backwards gives nothing, just like one with an unreadable end; the ends
    // are not exchanged.
    EXPECT_EQ(RangeOf("01-31-2027", "01-01-2027"), std::nullopt);
    EXPECT_EQ(RangeOf("01-01-2027", "01-32-2027"), std::nullopt);
}

TEST_F(ReportsTest, TheProgramsDateOptionsTakeTheUsualFormsAndRefuseOthersByName) {
    makeOffice();
    // The first two lines: the report's title and today, the office and the range.
    const auto titleOf = [](const std::string& options, const std::string& today = "2027-01-05") {
        const Ran ran = Program("EMPLOY3 --text " + options, today);
        // The second search starts after the first line end, so the text is cut before the second
        // one. The exit status goes in front, which lets one comparison cover both.
        return std::to_string(ran.status) + " " + ran.out.substr(0, ran.out.find('\n', ran.out.find('\n') + 1));
    };
    // The name, two blanks and the title make 28 characters; with 42 blanks and the 10 of the date
    // the line is 80 wide. The leading 0 is the exit status.
    const std::string title = "0 EMPLOY3  Employee Production" + std::string(42, ' ');
    EXPECT_EQ(titleOf(""), title + "01-05-2027\nHill & Dale Tax   All dates");
    EXPECT_EQ(titleOf("--from 1/1/1927"), title + "01-05-2027\nHill & Dale Tax   From 01-01-1927 on");
    EXPECT_EQ(titleOf("--from 1-1-27 --to 2027-01-31"), title + "01-05-2027\nHill & Dale Tax   From 01-01-2027 to 01-31-2027");
    // The program takes its today from the day it is given, so the window of two-digit years moves
    // with it: up to 2037 in 2027, up to 2041 in 2031.
    EXPECT_EQ(titleOf("--to 12/31/37"), title + "01-05-2027\nHill & Dale Tax   Up to 12-31-2037");
    // In 2027, 41 would be 1941.
    EXPECT_EQ(titleOf("--from 1-1-41", "2031-06-15"), title + "06-15-2031\nHill & Dale Tax   From 01-01-2041 on");

    for (const char* bad : {"1-1-27x", "27", "02-30-2027", "2027/13/01"}) {
        const Ran ran = Program(std::string("EMPLOY3 --csv --to ") + bad);
        EXPECT_EQ(ran.status, 2) << bad;
        // The message has to name the option and repeat the text as typed, so that with two dates
        // given the user knows which one was refused.
        EXPECT_NE(ran.out.find(std::string("--to \"") + bad + "\" is no date"), std::string::npos) << ran.out;
    }
    const Ran backwards = Program("EMPLOY3 --csv --from 2027-02-01 --to 2027-01-31");
    EXPECT_EQ(backwards.status, 2);
    EXPECT_NE(backwards.out.find("the date of --from lies after that of --to"), std::string::npos) << backwards.out;
}

// The field file of the library is the one a report reads its layout from: it is the one named
// when it is missing or damaged, not the screen file beside it.
TEST_F(ReportsTest, AMissingOrDamagedFieldFileIsTheOneNamed) {
    makeOffice();
    // The empty text stands for a missing file, the other for one whose contents are no library.
    // Both cases have to end in the same way.
    for (const char* field : {"", "not a field library"}) {
        SCOPED_TRACE(field);
        std::filesystem::remove("TALY15.QFL");
        if (*field) write("TALY15.QFL", field);
        const Ran ran = Program("client2 --csv");
        EXPECT_EQ(ran.status, 1);
        EXPECT_NE(ran.out.find("TALY15.QFL"), std::string::npos) << ran.out;
        EXPECT_EQ(ran.out.find("TALY15.QSL"), std::string::npos) << ran.out;
    }
}

TEST_F(ReportsTest, AFileLargerThanTheMemoryIsAMessageAndAnEndNotAnAbort) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer does not start under a limit of the address space";
#endif
    makeOffice();
    // A gigabyte of records that are all there (a damaged file reads so), under 300 MB.
    std::filesystem::resize_file("CLIENT.DB", std::uintmax_t{1} << 30);
    // The limit is in units of 1024 bytes, about 300 MB for a file of 1 GB. exec puts the program
    // in the place of the shell, so the status is the program's own. The order of the redirections
    // matters: standard error goes to the pipe first, then standard output is thrown away, which
    // leaves only the message in out.
    const Ran ran = Shell("ulimit -v 300000; exec " + std::string(TALY15_1_PATH) + " CLIENT1 --csv 2>&1 >/dev/null");
    // An abort would end the process by a signal, and Shell would report -1; status 1 shows that
    // the program noticed the failure and ended by itself.
    EXPECT_EQ(ran.status, 1);
    EXPECT_EQ(ran.out, "TALY15-1: there is not enough memory for the report\n");
}

}  // namespace
}  // namespace reports
