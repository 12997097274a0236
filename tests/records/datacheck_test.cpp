// The data check on small files, one kind of damage at a time: each must be reported on the file
// that holds it, and nothing else.
#include "records/datacheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include "formmodel/lebytes.h"
#include "tests/forms/library_fixture.h"

namespace records {
namespace {

using forms::testing::TestForm;

// A client form whose notes position stands in the last four bytes (211 to 214).
const std::vector<TestForm> kForms = {
    {.name = "CLIENT", .top = 2, .left = 2, .bottom = 10, .right = 79, .fill = ' ',
     .fields = "MARK Text 3 77 - - -1 - - - - -\nA Text 4 3-76 - - - - - - - -\nB Text 5 3-76 - - - - - - - -\n"
               "C Text 6 3-64 - - - - - - - -\nNOTES Notes 8 4-77 - - - 9 - - - -\n"},
};

std::string Int32(int32_t value) {
    std::string bytes(4, '\0');
    forms::PutInt32(reinterpret_cast<uint8_t*>(bytes.data()), value);
    return bytes;
}

std::string Client(const std::string& id, const std::string& name, int32_t notes = 0) {
    std::string r(215, ' ');
    r.replace(211, 4, Int32(notes));
    r.replace(8, name.size(), name);
    r.replace(3, id.size(), id);
    return r;
}

std::string Entry(int32_t record, const std::string& id, const std::string& name) {
    std::string e = Int32(record) + id + std::string(4 - id.size(), ' ') + name;
    e.resize(34, ' ');
    return e;
}

std::string Sheet(const std::string& returnNumber, char billed) {
    std::string r(131, ' ');
    r.replace(31, returnNumber.size(), returnNumber);
    r[130] = billed;
    return r;
}

std::string Invoice(const std::string& returnNumber, char deletion = ' ') {
    std::string r(262, ' ');
    r[0] = deletion;
    r.replace(3, returnNumber.size(), returnNumber);
    return r;
}

std::string Notes(const std::string& text) {
    std::string slot(2, '\0');
    forms::PutInt16(reinterpret_cast<uint8_t*>(slot.data()), static_cast<int16_t>(text.size()));
    return slot + text;
}

struct Damage {
    const char* what;
    std::vector<std::pair<std::string, std::optional<std::string>>> files;  // over the sound office; none: removed
    const char* file;                                         // "" when the office stays sound
    const char* problem;                                      // a piece of the problem reported
};

class DataCheckTest : public forms::testing::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        Build(kForms);
        // A sound office: two clients (notes on the second), their index, an invoice of return
        // 1001 with its two lines billed, and an unbilled line of return 1002.
        Write("CLIENT.DB", Client("C001", "Adams", 0) + Client("C002", "Baker", 1));
        Write("CLIENT.NOT", Notes("Call first"));
        Write("CLIENT.NDX", Entry(1, "C001", "Adams") + Entry(2, "C002", "Baker"));
        Write("TIMESH.DB", Sheet("1001", 'B') + Sheet("1001", 'B') + Sheet("1002", ' '));
        Write("INVINP.DB", Invoice("1001"));
    }

    std::vector<CheckedFile> check() { return CheckDataFiles("TALY15.QSL"); }
};

TEST_F(DataCheckTest, ASoundOfficeGivesEveryCountAndNoProblem) {
    const auto files = check();
    EXPECT_TRUE(DataAreSound(files)) << DataCheckReport(files);
    const std::string report = DataCheckReport(files);
    EXPECT_NE(report.find("CLIENT.DB            2 records\n"), std::string::npos) << report;
    EXPECT_NE(report.find("CLIENT.NOT          12 bytes\n"), std::string::npos) << report;
    EXPECT_NE(report.find("TIMESH.DB            3 records\n"), std::string::npos) << report;
    EXPECT_NE(report.find("EMPLOY.DB       absent\n"), std::string::npos) << report;
    EXPECT_TRUE(report.ends_with("No problems found.\n")) << report;
}

TEST_F(DataCheckTest, EachKindOfDamageIsReportedOnItsFile) {
    const std::string sound = Client("C001", "Adams", 0) + Client("C002", "Baker", 1);
    const Damage cases[] = {
        {"a part record", {{"CLIENT.DB", sound + "xyz"}}, "CLIENT.DB", "3 bytes left over"},
        {"notes past the end", {{"CLIENT.DB", Client("C001", "Adams", 0) + Client("C002", "Baker", 40)}},
         "CLIENT.NOT", "record 2 of CLIENT.DB: notes at 40, past the end"},
        {"a notes slot cut short", {{"CLIENT.NOT", Notes("Call first").substr(0, 8)}}, "CLIENT.NOT", "run past the end"},
        {"notes without a notes file", {{"CLIENT.NOT", ""}}, "CLIENT.NOT", "notes at 1, past the end"},
        {"an entry naming no record", {{"CLIENT.NDX", Entry(1, "C001", "Adams") + Entry(3, "C002", "Baker")}},
         "CLIENT.NDX", "entry 2 names record 3 of 2"},
        {"a record listed twice", {{"CLIENT.NDX", Entry(1, "C001", "Adams") + Entry(1, "C001", "Adams")}},
         "CLIENT.NDX", "names record 1 a second time"},
        {"an entry under another name", {{"CLIENT.NDX", Entry(1, "C001", "Adams") + Entry(2, "C002", "Booker")}},
         "CLIENT.NDX", "\"Booker\", the record holds \"C002\" \"Baker\""},
        {"a record missing from the index", {{"CLIENT.NDX", Entry(1, "C001", "Adams")}}, "CLIENT.NDX",
         "1 of the 2 records of CLIENT.DB are not in it"},
        {"a part entry", {{"CLIENT.NDX", Entry(1, "C001", "Adams") + Entry(2, "C002", "Baker") + "ab"}}, "CLIENT.NDX",
         "not whole 34-byte entries"},
        {"a longer index left behind is fine",
         {{"CLIENT.NDX", Entry(1, "C001", "Adams") + Entry(2, "C002", "Baker") + Entry(9, "OLD", "Gone")}}, "", ""},
        {"an invoice whose lines are not billed", {{"TIMESH.DB", Sheet("1001", ' ') + Sheet("1001", ' ')}},
         "INVINP.DB", "invoice 1 bills return 1001, whose 2 time-sheet lines are not marked billed"},
        {"a deleted invoice bills nothing", {{"INVINP.DB", Invoice("1001", '!')}, {"TIMESH.DB", Sheet("1001", ' ')}}, "", ""},
        {"billed lines without an invoice", {{"INVINP.DB", ""}}, "TIMESH.DB",
         "2 lines of return 1001 (line 1 the first) are billed, and no invoice bills it"},
        // The report goes to a terminal: bytes of the files never raw.
        {"control bytes in an entry", {{"CLIENT.NDX", Entry(1, "C001", "Adams") + Entry(2, "C\x1b" "02", "Ba\x07ker")}},
         "CLIENT.NDX", "as \"C?02\" \"Ba?ker\", the record holds \"C002\" \"Baker\""},
        {"control bytes in a return number", {{"INVINP.DB", ""}, {"TIMESH.DB", Sheet("1\x04" "01", 'B')}}, "TIMESH.DB",
         "1 lines of return 1?01 (line 1 the first)"},
        {"a save left half done", {{"SAVE.JNL", "pending"}}, "SAVE.JNL", "TALY15 finishes it when it next starts"},
        {"a rebuild left half done", {{"TIMESH.SWP", "pending"}}, "TIMESH.DB", "the next run of TALY15-2 finishes it"},
        {"a form library that cannot be read", {{"TALY15.QFL", std::nullopt}}, "TALY15.QFL", "notes positions are not checked"},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.what);
        SetUp();
        for (const auto& [name, bytes] : damage.files) {
            if (bytes) Write(name, *bytes);
            else std::filesystem::remove(name);
        }
        forms::ForgetFieldLibraryLookup();
        const auto files = check();
        const std::string report = DataCheckReport(files);
        for (const CheckedFile& file : files) {
            if (file.name != damage.file) {
                EXPECT_TRUE(file.problems.empty()) << report;
                continue;
            }
            ASSERT_EQ(file.problems.size(), 1u) << report;
            EXPECT_NE(file.problems[0].find(damage.problem), std::string::npos) << report;
        }
        EXPECT_EQ(DataAreSound(files), *damage.file == '\0') << report;
        EXPECT_TRUE(std::all_of(report.begin(), report.end(), [](char c) { return c == '\n' || (static_cast<unsigned char>(c) >= 32 && c != 127); }))
            << report;
        TearDown();
    }
}

// A data file that the programs refuse to open is no absent file: it is reported.
TEST_F(DataCheckTest, SomethingThatIsNoFileIsReportedNotCalledAbsent) {
    std::filesystem::create_directory("EMPLOY.DB");
    ASSERT_EQ(::mkfifo("WORKCO.DB", 0600), 0);
    std::filesystem::create_symlink("NOWHERE", "COMPINF.DBF");
    const auto files = check();
    const std::string report = DataCheckReport(files);
    EXPECT_FALSE(DataAreSound(files)) << report;
    EXPECT_NE(report.find("EMPLOY.DB            0 records\n    is a directory"), std::string::npos) << report;
    EXPECT_NE(report.find("WORKCO.DB            0 records\n    is a FIFO"), std::string::npos) << report;
    EXPECT_NE(report.find("COMPINF.DBF          0 records\n    is a link to no file"), std::string::npos) << report;
}

// The check is read-only: it opens nothing for writing and leaves no file behind, so it runs
// on files that cannot be written, and leaves the directory as it was.
TEST_F(DataCheckTest, ChangesNothingAndNeedsNoWriteAccess) {
    std::vector<std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        before.push_back(entry.path().filename().string());
        ::chmod(entry.path().c_str(), 0400);
    }
    const auto files = check();
    EXPECT_TRUE(DataAreSound(files)) << DataCheckReport(files);
    std::vector<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(".")) after.push_back(entry.path().filename().string());
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace records
