// The demo office: whole records of the installation's forms, the counts, statuses, billing and
// index files an office would have, the same from the same seed.
#include "installation/demooffice.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>

#include "formmodel/fieldconvert.h"
#include "records/datacheck.h"
#include "tests/library/library_fixture.h"

namespace installation::testing {
namespace {

namespace fs = std::filesystem;

// Makes an office with seed 1994 in "demo" before each test, then checks its files mostly against
// one another. Records decodes a data file through the form that owns it, so most checks compare
// the texts a clerk would see; the index test works on raw bytes at fixed offsets instead. The
// base fixture must have built the library first, because its bytes are what MakeDemoOffice works
// from. The remaining folders serve the tests on seeds and on refusing to overwrite.
class DemoOffice : public BuiltLibraryTest {
protected:
    void SetUp() override {
        BuiltLibraryTest::SetUp();
        // A fatal failure in the base class ends only its own SetUp, so without this check the
        // office would be made from a library that may not exist.
        if (HasFatalFailure()) return;
        library_ = ReadBytes(dir_ / "TALY15.QFL");
        for (const char* folder : {"demo", "again", "other", "busy"}) fs::create_directories(dir_ / folder);
        std::string problem;
        ASSERT_TRUE(MakeDemoOffice(library_, dir_ / "demo", 1994, problem)) << problem;
    }

    // Every record of the file, each as its form shows the fields (texts trimmed), by field name.
    std::vector<std::map<std::string, std::string>> Records(const std::string& form, const std::string& file) {
        // Entry 0 of defs describes the form as a whole, so the fields are numbered from 1.
        forms::FieldDefTable defs;
        forms::FieldTextTable texts;
        Load(form, defs, texts);
        const std::string bytes = ReadBytes(dir_ / "demo" / file);
        // The form must have a record: this length divides the file size below and is the step of
        // the loop, so zero would break both.
        const size_t length = static_cast<size_t>(defs[0].recordLength());
        EXPECT_EQ(bytes.size() % length, 0u) << file;
        std::vector<std::map<std::string, std::string>> out;
        for (size_t at = 0; at + length <= bytes.size(); at += length) {
            // The record goes into the shared buffer first, since LoadFieldsFromRecord fills the
            // field texts from there.
            forms::RecordBuffer(texts) = bytes.substr(at, length);
            forms::LoadFieldsFromRecord(1, 0, texts, defs);
            // The key "!" holds the deletion mark taken from the record's first byte; an empty
            // text means a live record, which is what Live and the tests look for.
            std::map<std::string, std::string> record{{"!", bytes[at] == '!' ? "deleted" : ""}};
            for (size_t k = 1; k < defs.size(); ++k) {
                std::string name = defs[k].name(), value = texts[k].value;
                while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
                while (!value.empty() && value.back() == ' ') value.pop_back();
                while (!value.empty() && value.front() == ' ') value.erase(0, 1);
                record[name] = value;
            }
            out.push_back(record);
        }
        return out;
    }
    // Reads an amount as shown: "$1,234.50" gives 1234.5 and an empty field counts as 0. Text that
    // doesn't begin with a number makes stod throw.
    static double Number(std::string text) {
        std::erase(text, ',');
        std::erase(text, '$');
        return text.empty() ? 0 : std::stod(text);
    }
    static int Live(const std::vector<std::map<std::string, std::string>>& records) {
        return static_cast<int>(std::count_if(records.begin(), records.end(), [](const auto& r) { return r.at("!").empty(); }));
    }

    std::string library_;
};

TEST_F(DemoOffice, HoldsThePracticeAnOfficeWouldHave) {
    const auto company = Records("COMPINF", "COMPINF.DBF");
    ASSERT_EQ(company.size(), 1u);
    EXPECT_EQ(company[0].at("NAME"), "Linden Tax & Accounting");
    EXPECT_EQ(company[0].at("PHONE"), "(217) 555-0142");

    const auto clients = Records("CLIENT", "CLIENT.DB");
    const auto employees = Records("EMPLOY", "EMPLOY.DB");
    const auto returns = Records("RETINP", "RETINP.DB");
    const auto lines = Records("TIMESH", "TIMESH.DB");
    const auto invoices = Records("INVINP", "INVINP.DB");
    EXPECT_EQ(Live(clients), 40);
    EXPECT_EQ(Live(employees), 5);
    EXPECT_EQ(Live(returns), 60);
    EXPECT_EQ(Live(lines), 400);
    EXPECT_EQ(Live(invoices), 30);
    // Each of these four files must also hold at least one deleted record, so that the office
    // shows deletions too; employees are left out.
    for (const auto* file : {&clients, &returns, &lines, &invoices}) EXPECT_LT(Live(*file), static_cast<int>(file->size()));

    std::set<std::string> codes, statuses;
    std::map<std::string, std::string> clientOfReturn;
    // Masked fields show what a clerk would have typed into them.
    for (const auto& c : clients) {
        EXPECT_TRUE(codes.insert(c.at("CLIENT")).second) << "client " << c.at("CLIENT") << " twice";
        EXPECT_TRUE(std::regex_match(c.at("PHONE"), std::regex(R"(\(217\) 555-\d{4})"))) << c.at("PHONE");
        if (c.at("KIND") == "I") {
            EXPECT_TRUE(std::regex_match(c.at("SSN"), std::regex(R"(\d{3}-\d{2}-\d{4})"))) << c.at("SSN");
        }
    }
    // Deleted returns must name a known client too, but only live ones add to the statuses and to
    // the map that invoices are checked against.
    for (const auto& r : returns) {
        EXPECT_TRUE(codes.count(r.at("CLIENT"))) << r.at("RETNUM");
        if (r.at("!").empty()) {
            statuses.insert(r.at("STATUS"));
            clientOfReturn[r.at("RETNUM")] = r.at("CLIENT");
        }
    }
    EXPECT_GE(statuses.size(), 5u);
    // The counter file holds exactly the last return's number, deleted or not, with no line end or
    // padding.
    EXPECT_EQ(ReadBytes(dir_ / "demo" / "RETNUM.DB"), returns.back().at("RETNUM"));

    // Time lines bill the employee's rate for their work code; those of invoiced returns are billed.
    std::map<std::string, std::vector<std::string>> rates;
    // Slot n lands at index n - 1, which is why the lookup by work code below subtracts one.
    for (const auto& e : employees)
        for (int slot = 1; slot <= 8; ++slot) rates[e.at("EMPLOYEE")].push_back(e.at("RATE" + std::to_string(slot)));
    std::set<std::string> invoiced;
    int printed = 0, paid = 0;
    for (const auto& i : invoices) {
        if (!i.at("!").empty()) continue;
        invoiced.insert(i.at("RETNUM"));
        printed += i.at("PRINTED") == "P";
        paid += Number(i.at("PAID")) > 0;
        // An invoice for a deleted or unknown return finds an empty client here and so fails.
        EXPECT_EQ(i.at("CLIENT"), clientOfReturn[i.at("RETNUM")]);
    }
    // With 30 live invoices, 30 different numbers mean that no return is invoiced twice.
    EXPECT_EQ(invoiced.size(), 30u);
    EXPECT_GT(printed, 0);
    EXPECT_LT(printed, 30);
    EXPECT_GT(paid, 0);
    EXPECT_LT(paid, printed);
    std::map<std::string, double> billed;
    for (const auto& t : lines) {
        if (!t.at("!").empty()) continue;
        SCOPED_TRACE(t.at("RETNUM") + " " + t.at("WORKED"));
        const int code = std::stoi(t.at("WORKCODE"));
        // Work code 3 reads index 2; a code outside the employee's slots makes at() throw. The
        // rates are compared as texts, so their format must agree as well.
        EXPECT_EQ(t.at("RATE"), rates[t.at("EMPLOYEE")].at(static_cast<size_t>(code - 1)));
        // For example 1.5 hours at 40.00 with 12.25 expenses must show 72.25; half a cent allows
        // for rounding in doubles.
        EXPECT_NEAR(Number(t.at("AMOUNT")), Number(t.at("HOURS")) * Number(t.at("RATE")) + Number(t.at("EXPENSE")), 0.005);
        // Holds both ways: a line is marked billed exactly when its return has a live invoice.
        EXPECT_EQ(t.at("BILLED") == "B", invoiced.count(t.at("RETNUM")) == 1);
        if (t.at("BILLED") == "B") billed[t.at("RETNUM")] += Number(t.at("AMOUNT"));
    }
    // Needs a second pass, because the totals per return are complete only once all time lines are
    // read.
    for (const auto& i : invoices) {
        if (!i.at("!").empty()) continue;
        EXPECT_NEAR(Number(i.at("TIMETOT")), billed[i.at("RETNUM")], 0.005) << i.at("RETNUM");
    }
}

TEST_F(DemoOffice, IndexFilesHoldEveryRecordInNameOrder) {
    struct Index {
        const char* file;
        const char* records;
        size_t recordLength, codeAt, nameAt, nameWidth;
    };
    for (const Index& index : {Index{"CLIENT.NDX", "CLIENT.DB", 215, 3, 8, 26}, Index{"EMPLOY.NDX", "EMPLOY.DB", 374, 1, 7, 24}}) {
        SCOPED_TRACE(index.file);
        const std::string entries = ReadBytes(dir_ / "demo" / index.file), records = ReadBytes(dir_ / "demo" / index.records);
        const size_t count = records.size() / index.recordLength;
        // An entry is 34 bytes: the record number in bytes 0 and 1, the code in 4 to 7 and the
        // name field in 8 to 33.
        ASSERT_EQ(entries.size(), count * 34);
        std::set<int32_t> seen;
        for (size_t i = 0; i < count; ++i) {
            const std::string entry = entries.substr(i * 34, 34);
            // Low byte first, so 2C 01 is record 300. The casts keep bytes above 7F from turning
            // negative where char is signed.
            const int32_t number = static_cast<int32_t>(static_cast<uint8_t>(entry[0]) | static_cast<uint8_t>(entry[1]) << 8);
            ASSERT_GE(number, 1);
            ASSERT_LE(number, static_cast<int32_t>(count));
            seen.insert(number);
            // Record numbers start at 1: client record 3 begins at byte 2 * 215 = 430.
            const std::string record = records.substr(static_cast<size_t>(number - 1) * index.recordLength, index.recordLength);
            EXPECT_EQ(entry.substr(4, 4), record.substr(index.codeAt, 4));
            EXPECT_EQ(entry.substr(8, index.nameWidth), record.substr(index.nameAt, index.nameWidth));
            if (i > 0) {
                EXPECT_LE(entries.substr((i - 1) * 34 + 8, 26), entry.substr(8, 26));
            }
        }
        // As many different numbers as entries, all from 1 to count, means each record is indexed
        // exactly once, deleted ones included.
        EXPECT_EQ(seen.size(), count);
    }
}

// As verdimo-init installs it: beside the form library and the rebuild's layouts.
TEST_F(DemoOffice, TheDataCheckFindsItSound) {
    for (const char* file : {"TALY15.QSL", "TALY15.QFL"}) fs::copy(dir_ / file, dir_ / "demo" / file);
    for (const char* layout : {"TIMESH.AFF", "INVINP.AFF", "RETINP.AFF", "EMPLOY.AFF"})
        fs::copy(fs::path(VERDIMO_LIBRARY_DIR) / layout, dir_ / "demo" / layout);
    // The check gets a bare file name, so the current directory decides which office it reads; it
    // is set back before the result is judged.
    fs::current_path(dir_ / "demo");
    const auto files = records::CheckDataFiles("TALY15.QSL");
    fs::current_path(dir_);
    EXPECT_TRUE(records::DataAreSound(files)) << records::DataCheckReport(files);
}

TEST_F(DemoOffice, TheSameSeedGivesTheSameOfficeAndAnotherSeedAnother) {
    std::string problem;
    ASSERT_TRUE(MakeDemoOffice(library_, dir_ / "again", 1994, problem)) << problem;
    ASSERT_TRUE(MakeDemoOffice(library_, dir_ / "other", 7, problem)) << problem;
    for (const std::string& name : DemoFileNames()) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadBytes(dir_ / "again" / name), ReadBytes(dir_ / "demo" / name));
    }
    EXPECT_NE(ReadBytes(dir_ / "other" / "CLIENT.DB"), ReadBytes(dir_ / "demo" / "CLIENT.DB"));
}

TEST_F(DemoOffice, WritesNothingOverAFileThatIsThere) {
    std::string problem;
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // office is attempted.
    std::ofstream(dir_ / "busy" / "TIMESH.DB") << "the office's own time";
    EXPECT_FALSE(MakeDemoOffice(library_, dir_ / "busy", 1994, problem));
    EXPECT_EQ(ReadBytes(dir_ / "busy" / "TIMESH.DB"), "the office's own time");
    // The refusal must come before anything is written: the file put there stays the sole entry.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "busy"), fs::directory_iterator{}), 1);
}

}  // namespace
}  // namespace installation::testing
