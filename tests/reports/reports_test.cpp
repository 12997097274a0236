#include <sys/wait.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <limits>
#include <sstream>

#include "console/dates.h"
#include "console/input.h"
#include "formmodel/recordslot.h"
#include "platform/cp437.h"
#include "reports/daterange.h"
#include "reports/formdata.h"
#include "reports/output.h"
#include "reports/program.h"
#include "reports/viewer.h"
#include "tests/reports/office_fixture.h"

namespace reports {
namespace {

using testing::Rows;
using Lines = std::vector<std::string>;

DateRange Range(const char* first, const char* last) { return *RangeOf(first, last); }
const DateRange kAll = Range("", "");

// RFC 4180: fields separated by commas, records ended by CR LF, a quoted field doubling its quotes.
std::vector<Lines> ReadCsv(const std::string& text) {
    std::vector<Lines> records;
    Lines record;
    std::string field;
    bool quoted = false, wasQuoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') field += c;
            else if (i + 1 < text.size() && text[i + 1] == '"') field += c, ++i;
            else quoted = false;
        } else if (c == '"') {
            EXPECT_TRUE(field.empty() && !wasQuoted) << "a quote inside an unquoted field";
            quoted = wasQuoted = true;
        } else if (c == ',') {
            record.push_back(field), field.clear(), wasQuoted = false;
        } else if (c == '\r') {
            EXPECT_EQ(text.substr(i, 2), "\r\n");
            ++i;
            record.push_back(field), field.clear(), wasQuoted = false;
            records.push_back(record), record.clear();
        } else {
            EXPECT_NE(c, '\n') << "a line end without CR";
            field += c;
        }
    }
    EXPECT_TRUE(field.empty() && record.empty() && !quoted) << "the last record is not ended";
    return records;
}

// Raw bytes of one field of every record of a file, as a damaged or foreign file may hold them.
void Patch(const char* form, const char* file, const char* fieldName, size_t record, const std::string& bytes) {
    FormData data(form, file);
    const auto slot = forms::FieldSlot(data.def(data.field(fieldName)), static_cast<size_t>(data.recordLength()));
    std::string all = support::ReadFile(file);
    all.replace(record * static_cast<size_t>(data.recordLength()) + slot.offset, bytes.size(), bytes);
    support::WriteFile(file, all);
}

class ReportsTest : public testing::OfficeTest {};

struct Case {
    const char* report;
    DateRange range;
    Lines rows;  // cells joined by "|", a total row led by "= "
};

TEST_F(ReportsTest, EachReportListsItsLiveRecordsInOrderWithTotals) {
    makeOffice();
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
        EXPECT_EQ(Rows(report), c.rows);
        for (const Row& row : report.rows) EXPECT_EQ(row.cells.size(), report.columns.size());
    }
    EXPECT_EQ(MakeReport(*FindReport("EMPLOY3"), Range("02-01-2026", "02-28-2026")).range,
              "From 02-01-2026 to 02-28-2026");
}

TEST_F(ReportsTest, CsvReadsBackAsTheSameValues) {
    makeOffice();
    for (const auto& info : Catalogue()) {
        SCOPED_TRACE(info.name);
        const Report report = MakeReport(info, kAll);
        std::ostringstream out;
        WriteReport(info, kAll, Format::Csv, out);
        const auto records = ReadCsv(out.str());
        ASSERT_EQ(records.size(), report.rows.size() + 1);
        for (size_t k = 0; k < report.columns.size(); ++k) EXPECT_EQ(records[0].at(k), report.columns[k].heading);
        for (size_t r = 0; r < report.rows.size(); ++r) {
            Lines cells;
            for (const auto& cell : report.rows[r].cells) cells.push_back(platform::Cp437ToUtf8(cell));
            EXPECT_EQ(records[r + 1], cells);
        }
    }
}

TEST_F(ReportsTest, AnEmptyDirectoryHasNothingToList) {
    for (const auto& info : Catalogue()) {
        SCOPED_TRACE(info.name);
        const Report report = MakeReport(info, kAll);
        EXPECT_TRUE(report.rows.empty());
        EXPECT_EQ(report.office, "");
        EXPECT_EQ(RenderText(report).lines.back(), kNothingToList);
        std::ostringstream csv;
        WriteReport(info, kAll, Format::Csv, csv);
        EXPECT_EQ(ReadCsv(csv.str()).size(), 1u) << "the headings alone";
    }
}

TEST_F(ReportsTest, DamagedRecordsShowAsBlanksOrMarksNeverAsRawBytes) {
    makeOffice();
    // Client 1 (Baker): a name with escape and bell bytes, a birth date past the last day there
    // is; then a piece of a record at the end of the file.
    Patch("CLIENT", "CLIENT.DB", "NAME", 0, "\x1b[2J\x07" "Evil\x7f      ");
    Patch("CLIENT", "CLIENT.DB", "BORN", 0, std::string("\x00\x7f", 2));  // day 32512
    write("CLIENT.DB", support::ReadFile("CLIENT.DB") + std::string(100, 'x'));
    // Invoice 1 (Abbott, pending): a total that is not a number.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::string nanBytes(8, '\0');
    std::memcpy(nanBytes.data(), &nan, 8);
    Patch("INVINP", "INVINP.DB", "TOTAL", 0, nanBytes);
    // The first time-sheet line: an amount that is not a number either. The second: escape and
    // form feed bytes in its employee and work code, which the report groups by.
    Patch("TIMESH", "TIMESH.DB", "AMOUNT", 0, nanBytes);
    Patch("TIMESH", "TIMESH.DB", "EMPLOYEE", 1, "K\x1bM1");
    Patch("TIMESH", "TIMESH.DB", "WORKCODE", 1, "\x0c" "1");

    const Report clients = Make("CLIENT1");
    ASSERT_EQ(clients.rows.size(), 3u) << "the piece at the end is left out";
    EXPECT_EQ(Rows(clients)[0].substr(0, 4), "BAK1");
    EXPECT_EQ(clients.rows[0].cells[1], "?[2J?Evil?");
    EXPECT_EQ(clients.rows[0].cells[3], "%%%%%%%%%%");

    EXPECT_EQ(Rows(Make("INV1")), (Lines{"02-15-2026|0001|BAK1|Baker, Bo|$50.00|$55.25",
                                         "03-01-2026|0002|ABB1|Abbott, Ann|$100.00|?",
                                         "= |||Total of 2 invoices|$150.00|$55.25"}));
    const Report production = MakeReport(*FindReport("EMPLOY3"), Range("02-01-2026", "02-28-2026"));
    EXPECT_EQ(Rows(production).back(), "= |All employees|||4.75|$278.13|$0.00|$278.13");
    EXPECT_EQ(Rows(production)[0], "K?M1|Kim, Kay|?1|Individual Returns|1.00|$90.00|$0.00|$90.00");
    EXPECT_EQ(Rows(production)[1], "= |Total K?M1|||1.00|$90.00|$0.00|$90.00");

    // Neither the screen's lines nor CSV carry a control byte.
    for (const auto& info : Catalogue()) {
        std::ostringstream csv, text;
        WriteReport(info, kAll, Format::Csv, csv);
        WriteReport(info, kAll, Format::Text, text);
        for (const std::string& out : {csv.str(), text.str()})
            for (const char c : out) EXPECT_TRUE(c == '\r' || c == '\n' || static_cast<unsigned char>(c) >= 32) << info.name;
        for (const auto& line : RenderText(MakeReport(info, kAll)).lines)
            for (const char c : line) EXPECT_GE(static_cast<unsigned char>(c), 32) << info.name;
    }

    // Without the client file the returns needing information are still listed, without phones.
    std::remove("CLIENT.DB");
    EXPECT_EQ(Rows(Make("RET4")), Lines{"0002|BAK1|Baker, \"Bo\"|||"});
}

TEST_F(ReportsTest, TheWheelAndTheLegendScrollTheRows) {
    Report report;
    report.columns = {Column{"No.", 4, true}};
    for (int n = 1; n <= 40; ++n) report.rows.push_back(Row{{std::to_string(n)}});
    int present = 0;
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
        if (c.pgUp) backend.click(25, 14), backend.pause(20);
        backend.key(platform::CharKey(platform::ascii::kEsc));
        ShowReport(report, setup);
        const std::string bottom = platform::HeadlessBackend::RowText(platform::machine(), 25);
        EXPECT_NE(bottom.find(c.shown), std::string::npos) << bottom;
    }
}

// The program itself, run in the data directory.
struct Ran {
    int status;
    std::string out;
};
// today: the day the program takes for today (VERDIMO_TODAY, YYYY-MM-DD); the machine's when empty.
Ran Program(const std::string& arguments, const std::string& today = "") {
    const std::string command = (today.empty() ? "" : "VERDIMO_TODAY=" + today + " ") + TALY15_1_PATH + " " + arguments + " 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    std::string out;
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

TEST_F(ReportsTest, TheProgramWritesCsvAndRefusesAnUnknownReportWithTheList) {
    makeOffice();
    const Ran csv = Program("client2 --csv");
    EXPECT_EQ(csv.status, 0);
    std::ostringstream expected;
    WriteReport(*FindReport("CLIENT2"), kAll, Format::Csv, expected);
    EXPECT_EQ(csv.out, expected.str());
    EXPECT_NE(Program("EMPLOY3 --csv --from 02-01-2026 --to 02-28-2026").out.find("$578.13"), std::string::npos);

    const Ran unknown = Program("NOPE");
    EXPECT_EQ(unknown.status, 2);
    for (const auto& info : Catalogue()) EXPECT_NE(unknown.out.find(std::string(info.name)), std::string::npos) << info.name;
    EXPECT_EQ(Program("RET1 --from 13-01-2026 --csv").status, 2);
}

// On 01-05-2027: a two-digit year lies within 1938 to 2037.
TEST_F(ReportsTest, DatesAreTakenInTheirUsualFormsAndAnythingElseIsRefused) {
    clock.set({2027, 1, 5, 9, 0, 0, 0});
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
    EXPECT_EQ(RangeOf("01-31-2027", "01-01-2027"), std::nullopt);
    EXPECT_EQ(RangeOf("01-01-2027", "01-32-2027"), std::nullopt);
}

TEST_F(ReportsTest, TheProgramsDateOptionsTakeTheUsualFormsAndRefuseOthersByName) {
    makeOffice();
    // The first two lines: the report's title and today, the office and the range.
    const auto titleOf = [](const std::string& options, const std::string& today = "2027-01-05") {
        const Ran ran = Program("EMPLOY3 --text " + options, today);
        return std::to_string(ran.status) + " " + ran.out.substr(0, ran.out.find('\n', ran.out.find('\n') + 1));
    };
    const std::string title = "0 EMPLOY3  Employee Production" + std::string(42, ' ');
    EXPECT_EQ(titleOf(""), title + "01-05-2027\nHill & Dale Tax   All dates");
    EXPECT_EQ(titleOf("--from 1/1/1927"), title + "01-05-2027\nHill & Dale Tax   From 01-01-1927 on");
    EXPECT_EQ(titleOf("--from 1-1-27 --to 2027-01-31"), title + "01-05-2027\nHill & Dale Tax   From 01-01-2027 to 01-31-2027");
    EXPECT_EQ(titleOf("--to 12/31/37"), title + "01-05-2027\nHill & Dale Tax   Up to 12-31-2037");
    // In 2027, 41 would be 1941.
    EXPECT_EQ(titleOf("--from 1-1-41", "2031-06-15"), title + "06-15-2031\nHill & Dale Tax   From 01-01-2041 on");

    for (const char* bad : {"1-1-27x", "27", "02-30-2027", "2027/13/01"}) {
        const Ran ran = Program(std::string("EMPLOY3 --csv --to ") + bad);
        EXPECT_EQ(ran.status, 2) << bad;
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

}  // namespace
}  // namespace reports
