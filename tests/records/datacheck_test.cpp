// The data check on small files, one kind of damage at a time: each must be reported on the file
// that holds it, and nothing else.
#include "records/datacheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <span>

#include "formmodel/lebytes.h"
#include "platform/keyboard.h"
#include "rebuild/rebuild.h"
#include "forms/savejournal.h"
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

// Encodes a number as the four bytes that PutInt32 lays down, used for the notes position in a
// client record and the record number in an index entry.
std::string Int32(int32_t value) {
    std::string bytes(4, '\0');
    forms::PutInt32(reinterpret_cast<uint8_t*>(bytes.data()), value);
    return bytes;
}

// Builds a 215-byte client record with the identifier at offset 3, the name at 8 and the notes
// position in the last four bytes. Texts must fit their fields, since replace writes over whatever
// follows. Position 0 means the client has no notes.
std::string Client(const std::string& id, const std::string& name, int32_t notes = 0) {
    std::string r(215, ' ');
    r.replace(211, 4, Int32(notes));
    r.replace(8, name.size(), name);
    r.replace(3, id.size(), id);
    return r;
}

// Builds a 34-byte index entry: 4 bytes of record number, 4 of identifier and 26 of name. The
// identifier may have at most four characters, because the padding length is computed unsigned and
// would wrap. The resize pads a short name with blanks and cuts a long one.
std::string Entry(int32_t record, const std::string& id, const std::string& name) {
    std::string e = Int32(record) + id + std::string(4 - id.size(), ' ') + name;
    e.resize(34, ' ');
    return e;
}

// Builds a 131-byte time-sheet line, with the return number from offset 31 and the billed mark in
// the last byte: 'B' for billed, a blank for not billed.
std::string Sheet(const std::string& returnNumber, char billed) {
    std::string r(131, ' ');
    r.replace(31, returnNumber.size(), returnNumber);
    r[130] = billed;
    return r;
}

// Builds a 262-byte invoice with the deletion mark first and the return number from offset 3. A
// '!' as the mark makes it a deleted invoice, which bills nothing.
std::string Invoice(const std::string& returnNumber, char deletion = ' ') {
    std::string r(262, ' ');
    r[0] = deletion;
    r.replace(3, returnNumber.size(), returnNumber);
    return r;
}

// A layout of one text field after the deletion mark: records of `length` bytes.
std::string Layout(int length) {
    // The layout takes 87 bytes: a 7-byte header and two 40-byte entries. The first entry holds
    // the field count at 7 and the record length at 9. The second describes the field, with its
    // length at 55, type at 57 and eight-character name at 71. The field length leaves out the
    // deletion mark, so Layout(131) has a field of 130.
    std::string file(7 + 80, '\0');
    forms::PutInt16(reinterpret_cast<uint8_t*>(file.data() + 7), 1);
    forms::PutInt16(reinterpret_cast<uint8_t*>(file.data() + 9), static_cast<int16_t>(length));
    forms::PutInt16(reinterpret_cast<uint8_t*>(file.data() + 7 + 40 + 8), static_cast<int16_t>(length - 1));
    forms::PutInt16(reinterpret_cast<uint8_t*>(file.data() + 7 + 40 + 10), 1);
    file.replace(7 + 40 + 24, 8, "ALL     ");
    return file;
}

// Builds a notes slot, a two-byte text length followed by the text. "Call first" has 10
// characters, so its slot takes 12 bytes.
std::string Notes(const std::string& text) {
    std::string slot(2, '\0');
    forms::PutInt16(reinterpret_cast<uint8_t*>(slot.data()), static_cast<int16_t>(text.size()));
    return slot + text;
}

// One way to depart from the sound office and the finding it must produce. An empty string in
// files writes an empty file, while no value removes the file, and the check may judge the two
// differently.
struct Damage {
    const char* what;
    std::vector<std::pair<std::string, std::optional<std::string>>> files;  // over the sound office; none: removed
    const char* file;                                         // "" when the office stays sound
    const char* problem;                                      // a piece of the problem (or note) reported
    bool note = false;  // what the programs put right themselves: a note, and the office sound
};

// Fixture whose SetUp writes a set of files that agree with each other, so that a test changes one
// thing and can put any finding down to that change.
class DataCheckTest : public forms::testing::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        Build(kForms);
        // A sound office: two clients (notes on the second), their index, an invoice of return
        // 1001 with its two lines billed, and an unbilled line of return 1002.
        Write("CLIENT.DB", Client("C001", "Adams", 0) + Client("C002", "Baker", 1));
        // Baker's notes position is 1 and this slot starts the file, so positions count from one.
        Write("CLIENT.NOT", Notes("Call first"));
        Write("CLIENT.NDX", Entry(1, "C001", "Adams") + Entry(2, "C002", "Baker"));
        // The unbilled line of return 1002 needs no invoice. The two lines of 1001 must be marked,
        // because the live invoice below bills that return.
        Write("TIMESH.DB", Sheet("1001", 'B') + Sheet("1001", 'B') + Sheet("1002", ' '));
        Write("INVINP.DB", Invoice("1001"));
        // Layouts are written for RETINP and EMPLOY too, although the office starts without their
        // record files; a case that adds EMPLOY.DB then finds a layout of the right length.
        for (const auto& [base, length] : kLayouts) Write(std::string(base) + ".AFF", Layout(length));
    }

    // Record lengths in bytes. Those of TIMESH and INVINP must equal what Sheet and Invoice build,
    // or the office would not be sound to begin with.
    static constexpr std::pair<const char*, int> kLayouts[] = {{"TIMESH", 131}, {"INVINP", 262}, {"RETINP", 113}, {"EMPLOY", 374}};

    std::vector<CheckedFile> check() { return CheckDataFiles("TALY15.QSL"); }

    // Each case over a fresh sound office: the one problem or note on its file, nothing else.
    void Expect(std::span<const Damage> cases) {
        // SetUp and TearDown run for each case here, inside the pair that the test framework runs
        // around the whole test, so damage from one case does not reach the next. A failed ASSERT
        // returns from this function and leaves the remaining cases untried.
        for (const Damage& damage : cases) {
            SCOPED_TRACE(damage.what);
            SetUp();
            for (const auto& [name, bytes] : damage.files) {
                if (bytes) Write(name, *bytes);
                else std::filesystem::remove(name);
            }
            // Done after the files are changed and before the check, so that no earlier lookup of
            // the form library answers for this case; one case removes TALY15.QFL.
            forms::ForgetFieldLibraryLookup();
            const auto files = check();
            const std::string report = DataCheckReport(files);
            for (const CheckedFile& file : files) {
                // Problems on any other file fail the case. Notes on other files are refused only
                // when the case itself expects a note, so a problem case tolerates them.
                EXPECT_TRUE(file.name == damage.file || file.problems.empty()) << report;
                if (damage.note) {
                    EXPECT_TRUE(file.name == damage.file || file.notes.empty()) << report;
                }
                // An empty file name matches no checked file, so a case that stays sound skips the
                // rest and rests on the absence of problems.
                if (file.name != damage.file) continue;
                const auto& found = damage.note ? file.notes : file.problems;
                ASSERT_EQ(found.size(), 1u) << report;
                EXPECT_NE(found[0].find(damage.problem), std::string::npos) << report;
                if (damage.note) {
                    EXPECT_TRUE(file.problems.empty()) << report;
                }
            }
            // This also catches a damaged file that is missing from the results altogether, which
            // the loop above would pass over: the office would then count as sound where a problem
            // was expected.
            EXPECT_EQ(DataAreSound(files), *damage.file == '\0' || damage.note) << report;
            // The cast matters where char is signed: a byte above 127 would otherwise be negative
            // and fail the comparison with 32.
            EXPECT_TRUE(std::all_of(report.begin(), report.end(), [](char c) { return c == '\n' || (static_cast<unsigned char>(c) >= 32 && c != 127); }))
                << report;
            TearDown();
        }
    }
};

// Record files are counted in records and the notes file in bytes, here 2 of length and 10 of
// text. A missing EMPLOY.DB is listed as absent and is no problem.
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
    // Some numbers behind the cases: notes at 40 lie beyond a 12-byte file; the slot cut to 8
    // bytes still claims 10 characters but holds 6; the 87-byte layout cut to 50 ends inside its
    // field entry. An index may be longer than its records need, so a third entry after two
    // clients is accepted. The return number with a control byte is split into two literals
    // because the hexadecimal escape would otherwise take in the digits after it.
    const Damage cases[] = {
        {"a part record", {{"CLIENT.DB", sound + "xyz"}}, "CLIENT.DB", "3 bytes left over"},
        {"notes past the end", {{"CLIENT.DB", Client("C001", "Adams", 0) + Client("C002", "Baker", 40)}},
         "CLIENT.NOT", "record 2 of CLIENT.DB: notes at 40, past the end"},
        {"a notes slot cut short", {{"CLIENT.NOT", Notes("Call first").substr(0, 8)}}, "CLIENT.NOT", "run past the end"},
        {"notes without a notes file", {{"CLIENT.NOT", ""}}, "CLIENT.NOT", "notes at 1, past the end"},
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
        {"control bytes in a return number", {{"INVINP.DB", ""}, {"TIMESH.DB", Sheet("1\x04" "01", 'B')}}, "TIMESH.DB",
         "1 lines of return 1?01 (line 1 the first)"},
        {"a rebuild left half done", {{"TIMESH.SWP", "pending"}}, "TIMESH.DB", "the next run of TALY15-2 finishes it"},
        {"a new layout the rebuild refuses", {{"TIMESH.NEW", Layout(131).substr(0, 50)}}, "TIMESH.DB",
         "TIMESH.NEW is too short: Rebuild Files leaves TIMESH.DB as it is"},
        {"a layout of another record length", {{"INVINP.AFF", Layout(131)}}, "INVINP.DB",
         "INVINP.AFF describes records of 131 bytes, and those of INVINP.DB are 262"},
        {"a form library that cannot be read", {{"TALY15.QFL", std::nullopt}}, "TALY15.QFL", "notes positions are not checked"},
    };
    Expect(cases);
}

// An index is written whole from its records whenever its screen opens: one that lags them is
// a note, as are a save and a conversion that the programs complete themselves.
TEST_F(DataCheckTest, WhatTheProgramsPutRightThemselvesIsANote) {
    // Two 12-byte entries, a record number and eight characters, that agree with the first two
    // time sheets. The missing third is then the only difference.
    const std::string twoSheets = Int32(1) + "    1001" + Int32(2) + "    1001";
    // A missing entry is told apart from a wrong one: the first is counted against the records,
    // the second is quoted beside what the records give now. Swapping the two clients makes both
    // entries differ, hence "(2 entries differ)". RETINP.NDX is compared with the clients, so it
    // is judged although there is no RETINP.DB. The valid TIMESH.NEW is a note, whereas one that
    // the rebuild refuses is a problem.
    const Damage cases[] = {
        {"records added since", {{"CLIENT.NDX", Entry(1, "C001", "Adams")}}, "CLIENT.NDX",
         "1 of the 2 records of CLIENT.DB are not in it yet: CLIENT.NDX is rewritten when Clients opens", true},
        {"time sheets added since", {{"TIMESH.NDX", twoSheets}}, "TIMESH.NDX",
         "1 of the 3 records of TIMESH.DB are not in it yet: TIMESH.NDX is rewritten when Time Sheet opens", true},
        {"a name changed with F4", {{"CLIENT.NDX", Entry(1, "C001", "Adams") + Entry(2, "C002", "Booker")}}, "CLIENT.NDX",
         "entry 2 lists record 2 \"C002\" \"Booker\", made from the records now it lists record 2 \"C002\" \"Baker\"", true},
        {"records renumbered", {{"EMPLOY.DB", std::string(374, ' ')}, {"EMPLOY.NDX", Entry(3, "", "")}}, "EMPLOY.NDX",
         "entry 1 lists record 3 \"\" \"\", made from the records now it lists record 1", true},
        {"out of name order", {{"CLIENT.NDX", Entry(2, "C002", "Baker") + Entry(1, "C001", "Adams")}}, "CLIENT.NDX",
         "(2 entries differ): CLIENT.NDX is rewritten when Clients opens", true},
        {"the returns' list of clients", {{"RETINP.NDX", ""}}, "RETINP.NDX", "rewritten when Returns opens", true},
        {"control bytes in an entry", {{"CLIENT.NDX", Entry(1, "C001", "Adams") + Entry(2, "C\x1b" "02", "Ba\x07ker")}},
         "CLIENT.NDX", "lists record 2 \"C?02\" \"Ba?ker\"", true},
        {"no journal of a save", {{"SAVE.JNL", "pending"}}, "SAVE.JNL", "removes it unused when it next starts", true},
        {"a conversion waiting", {{"TIMESH.NEW", Layout(140)}}, "TIMESH.DB",
         "the next Rebuild Files converts it to the layout TIMESH.NEW", true},
    };
    Expect(cases);
}

// A save that a crash stopped half way: the records are checked as its completion leaves them,
// which is how TALY15 then finds them.
TEST_F(DataCheckTest, ASaveStoppedHalfWayIsCheckedAsItsCompletionLeavesIt) {
    // An invoice of return 1002 written, its line not yet marked billed.
    const std::vector<forms::JournaledRecord> change = {{"INVINP.DB", 2, "", Invoice("1002")},
                                                 {"timesh.db", 3, Sheet("1002", ' '), Sheet("1002", 'B')}};
    // Keeps the journal's bytes beyond the life of the object that wrote them, so that the test
    // can put the file back later as a stopped save would leave it.
    std::string journal;
    {
        // The journal file has to be read while this object lives, hence the inner scope. Each
        // change gives the file, record number, old bytes and new bytes; the old bytes of invoice
        // 2 are empty because the record is new.
        const forms::SaveJournal saving(change);
        journal = support::ReadFile(forms::kJournalFile);
    }
    Write("INVINP.DB", Invoice("1001") + Invoice("1002"));
    auto files = check();
    EXPECT_FALSE(DataAreSound(files)) << "without its journal the invoice is half saved";
    Write(forms::kJournalFile, journal);
    files = check();
    std::string report = DataCheckReport(files);
    EXPECT_TRUE(DataAreSound(files)) << report;
    EXPECT_NE(report.find("SAVE.JNL\n    note: a save was stopped half way: TALY15 or TALY15-2 completes it"), std::string::npos)
        << report;
    EXPECT_NE(report.find("INVINP.DB            2 records\n"), std::string::npos) << "counts as the files stand: " << report;
    EXPECT_TRUE(forms::FinishJournal());
    files = check();
    EXPECT_TRUE(DataAreSound(files)) << DataCheckReport(files);
    EXPECT_EQ(support::ReadFile("TIMESH.DB"), Sheet("1001", 'B') + Sheet("1001", 'B') + Sheet("1002", 'B'));

    // A journal whose records would not fit their file.
    {
        // Old and new bytes agree with each other at 100, but an invoice takes 262, so writing
        // this record at its place would land inside another one. The check has to refuse it
        // rather than assume completion.
        const forms::SaveJournal saving({{"INVINP.DB", 1, Invoice("1001").substr(0, 100), std::string(100, 'x')}});
        journal = support::ReadFile(forms::kJournalFile);
    }
    Write(forms::kJournalFile, journal);
    report = DataCheckReport(check());
    EXPECT_NE(report.find("holds records of 100 bytes for INVINP.DB, whose records are 262: completing it would damage"),
              std::string::npos)
        << report;
}

// A data file that the programs refuse to open is no absent file: it is reported, as is
// anything under a name where a program must write a file.
TEST_F(DataCheckTest, SomethingThatIsNoFileIsReportedNotCalledAbsent) {
    // Each of the three names gets a different kind of object, and the report must say which kind
    // it is and show 0 records instead of "absent".
    std::filesystem::create_directory("EMPLOY.DB");
    // Opening a FIFO for reading normally waits for a writer, so a check that simply opened this
    // name could hang.
    ASSERT_EQ(::mkfifo("WORKCO.DB", 0600), 0);
    // A test for existence that follows links finds nothing here, so the link itself has to be
    // looked at to tell it from an absent file.
    std::filesystem::create_symlink("NOWHERE", "COMPINF.DBF");
    // These are names the programs write to, not data they read, so the report tells what will
    // fail because of each. TIMESH.TMP is reported under TIMESH.DB, the file whose rebuild it
    // blocks.
    for (const char* name : {"SAVE.JNL", "TIMESH.TMP", "TALY15.LCK"}) std::filesystem::create_directory(name);
    const auto files = check();
    const std::string report = DataCheckReport(files);
    EXPECT_FALSE(DataAreSound(files)) << report;
    EXPECT_NE(report.find("EMPLOY.DB            0 records\n    is a directory"), std::string::npos) << report;
    EXPECT_NE(report.find("WORKCO.DB            0 records\n    is a FIFO"), std::string::npos) << report;
    EXPECT_NE(report.find("COMPINF.DBF          0 records\n    is a link to no file"), std::string::npos) << report;
    EXPECT_NE(report.find("SAVE.JNL\n    is a directory, so every save of an invoice or a status change fails"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("    TIMESH.TMP is a directory: Rebuild Files leaves TIMESH.DB as it is"), std::string::npos)
        << report;
    EXPECT_NE(report.find("TALY15.LCK\n    is a directory, so TALY15 cannot lock the data directory"), std::string::npos)
        << report;
}

// Whatever layout the rebuild refuses, the check reports on its record file, in the rebuild's own
// words; one the rebuild takes leaves the office sound. Each is tried on both.
TEST_F(DataCheckTest, EveryLayoutTheRebuildRefusesIsReported) {
    const std::string good = Layout(131);
    // Returns a copy of the good layout with 16-bit words replaced at the given offsets, so a case
    // can change several fields that must agree.
    const auto with = [&](std::initializer_list<std::pair<size_t, int16_t>> words) {
        std::string layout = good;
        for (const auto& [at, word] : words) forms::PutInt16(reinterpret_cast<uint8_t*>(layout.data() + at), word);
        return layout;
    };
    // Offsets 7, 9, 55 and 57, which must follow the arrangement in Layout.
    constexpr size_t kCount = 7, kRecordLength = 9, kFieldLength = 7 + 40 + 8, kFieldType = 7 + 40 + 10;
    std::string renamed = good;
    // The explicit length of 5 keeps the NUL inside the name; without it the string would end
    // after "AL". Three blanks fill the name up to its eight bytes.
    renamed.replace(7 + 40 + 24, 8, std::string("AL\0L\xff", 5) + "   ");
    // The record length must be the field length plus one for the deletion mark, so 130 fails
    // against a field of 130. Lengths of 131 and 132 agree with each other, yet are refused
    // because the records of TIMESH.DB have 131 bytes. The cuts at 60 and 77 fall inside the
    // field's entry and inside its name. Field name, field type and trailing bytes do not affect
    // the verdict.
    const struct {
        const char* what;
        std::optional<std::string> layout;  // none: absent
        bool refused;
    } cases[] = {
        {"absent", std::nullopt, true},
        {"empty", "", true},
        {"the header only", good.substr(0, 7), true},
        {"cut in the count", good.substr(0, 8), true},
        {"cut in the field's entry", good.substr(0, 60), true},
        {"cut in the field's name", good.substr(0, 7 + 40 + 30), true},
        {"no fields", with({{kCount, 0}}), true},
        {"a negative count", with({{kCount, -1}}), true},
        {"150 fields", with({{kCount, 150}}), true},
        {"two fields and one entry", with({{kCount, 2}}), true},
        {"a record length one short", with({{kRecordLength, 130}}), true},
        {"a record length of 0", with({{kRecordLength, 0}}), true},
        {"a negative field length", with({{kFieldLength, -1}}), true},
        {"field and records one longer", with({{kFieldLength, 131}, {kRecordLength, 132}}), true},
        {"another field name", renamed, false},
        {"another field type", with({{kFieldType, 3}}), false},
        {"bytes past the last field", good + "more", false},
    };
    // The fourth line carries the deletion mark, so a rebuild that goes ahead changes the file.
    // Without it, an accepted layout of the same length could leave the bytes equal and look like
    // a refusal.
    const std::string sheets = Sheet("1001", 'B') + Sheet("1001", 'B') + Sheet("1002", ' ') + "!" + Sheet("1003", ' ').substr(1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SetUp();
        Write("TIMESH.DB", sheets);
        if (c.layout) Write("TIMESH.AFF", *c.layout);
        else std::filesystem::remove("TIMESH.AFF");
        // The check has to come before the rebuild, which may rewrite the very file being judged.
        const auto files = check();
        const auto sheetFile = std::find_if(files.begin(), files.end(), [](const CheckedFile& f) { return f.name == "TIMESH.DB"; });
        ASSERT_NE(sheetFile, files.end());
        EXPECT_EQ(!sheetFile->problems.empty(), c.refused) << DataCheckReport(files);
        EXPECT_EQ(DataAreSound(files), !c.refused) << DataCheckReport(files);
        if (c.refused) {
            EXPECT_NE(sheetFile->problems[0].find("TIMESH.AFF"), std::string::npos) << DataCheckReport(files);
        }

        for (int i = 0; i < 4; ++i) backend.key(platform::CharKey('\r'));  // a refusal waits for a key
        rebuild::RunRebuild();
        // Unchanged bytes stand for a refusal and changed bytes for a rebuild carried out, which
        // ties the check's verdict to what the rebuild really does with the same layout.
        EXPECT_EQ(support::ReadFile("TIMESH.DB") == sheets, c.refused) << "the rebuild's verdict";
        platform::files().closeAll();
        TearDown();
    }
}

// The check is read-only: it opens nothing for writing and leaves no file behind, so it runs
// on files that cannot be written, and leaves the directory as it was.
TEST_F(DataCheckTest, ChangesNothingAndNeedsNoWriteAccess) {
    // Names are collected before the check, and each entry is made readable by its owner only, so
    // an attempt to open a file for writing would normally fail.
    std::vector<std::string> before;
    for (const auto& entry : std::filesystem::directory_iterator(".")) {
        before.push_back(entry.path().filename().string());
        ::chmod(entry.path().c_str(), 0400);
    }
    const auto files = check();
    EXPECT_TRUE(DataAreSound(files)) << DataCheckReport(files);
    std::vector<std::string> after;
    for (const auto& entry : std::filesystem::directory_iterator(".")) after.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so both lists are sorted before they are compared.
    // The comparison shows files added or removed.
    std::sort(before.begin(), before.end());
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace records
