// Several clerks on one demo office, each TALY15 in a terminal of its own: clients added from
// screens opened before the others saved, returns added at the same moment, a client changed
// under another clerk's F4, an invoice over time another clerk has just billed, and Rebuild
// Files while another clerk works.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>

#include "formmodel/lebytes.h"
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

// Record lengths in bytes of CLIENT.DB, RETINP.DB, TIMESH.DB and INVINP.DB. The tests treat these
// files as records laid end to end with no header, so size divided by length is the record count
// and record r starts at r times the length. If a layout changes, its length here must follow, or
// every column read below shifts.
constexpr size_t kClientLength = 215, kReturnLength = 113, kSheetLength = 131, kInvoiceLength = 262;

// Strips the blanks and NUL bytes that pad a fixed-width field, so a stored "ZA1 " compares equal
// to "ZA1". Leading blanks stay, and a field of nothing but padding comes back empty.
std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

class Clerks : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before the office is made.
        if (IsSkipped()) return;
        office_ = data_ / "office";
        ASSERT_EQ(std::system((std::string(VERDIMO_INIT_PATH) + " --demo '" + office_.string() + "' >/dev/null").c_str()), 0);
        // Appended after the demo office is made, so the settings already in the file stay.
        std::ofstream(office_ / "TALY15.INI", std::ios::app) << "sound = off\n";
    }

    // Reads the file from disk anew at each call, so a test sees what the clerks have saved up to
    // that moment. A file that can't be opened reads as empty.
    std::string file(const char* name) const {
        std::ifstream in(office_ / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Field `width` at `at` of each record of the file.
    std::vector<std::string> column(const char* name, size_t length, size_t at, size_t width) const {
        const std::string bytes = file(name);
        std::vector<std::string> values;
        // With length 215 and at 3, the second client's identifier is read from byte 218. An
        // incomplete record at the end is left out; records marked as deleted are not.
        for (size_t r = 0; r + length <= bytes.size(); r += length) values.push_back(Trimmed(bytes.substr(r + at, width)));
        return values;
    }

    // A clerk's TALY15, past the opening screen.
    std::unique_ptr<Tmux> clerk() {
        auto session = std::make_unique<Tmux>(TALY15_PATH, office_.string());
        start(*session);
        return session;
    }
    // The bar's menu `menu`, its entry `item`, from the main screen.
    static void open(Tmux& session, int menu, int item, const std::string& title) {
        // The menu counts from 0 and the item from 1: 4 and 2 press Right four times and Down
        // once. The count holds only when the bar stands on its first menu.
        for (int i = 0; i < menu; ++i) press(session, {"Right"});
        for (int i = 1; i < item; ++i) press(session, {"Down"});
        press(session, {"Enter"});
        ASSERT_TRUE(session.waitFor(title)) << session.screen();
    }
    // Starts from the form's first field and passes over the kind between identifier and name. It
    // doesn't press F3, so several clerks can have a client typed before one of them saves.
    static void newClient(Tmux& session, const std::string& id, const std::string& name) {
        press(session, {"Tab"});
        type(session, id);
        press(session, {"Tab", "Tab"});
        type(session, name);
    }

    fs::path office_;
};

TEST_F(Clerks, ThreeClerksAddClientsFromScreensOpenedBeforeTheOthersSavedAndAllAreKept) {
    const size_t before = file("CLIENT.DB").size() / kClientLength;
    std::vector<std::unique_ptr<Tmux>> clerks;
    for (int c = 0; c < 3; ++c) {
        clerks.push_back(clerk());
        open(*clerks.back(), 4, 2, "═ Clients ═");
    }
    const std::vector<std::string> ids = {"ZA1", "ZB2", "ZC3"};
    for (int c = 0; c < 3; ++c) newClient(*clerks[c], ids[c], "Clerk " + ids[c]);
    // Saved one after another in the order of ids, which is the order the last three records are
    // compared in.
    for (int c = 0; c < 3; ++c) press(*clerks[c], {"F3"});
    const std::vector<std::string> saved = column("CLIENT.DB", kClientLength, 3, 4);
    // Must stop the test on failure, as the next line steps back three records from the end.
    ASSERT_EQ(saved.size(), before + 3);
    EXPECT_EQ(std::vector<std::string>(saved.end() - 3, saved.end()), ids);
    const std::string index = file("CLIENT.NDX");
    // An index entry holds the identifier padded to four characters and then the name, so a
    // three-character identifier is followed by one blank: "ZA1 Clerk ZA1".
    for (const std::string& id : ids) EXPECT_NE(index.find(id + " Clerk " + id), std::string::npos) << id;

    // The first clerk's screen, opened before the others saved, knows their identifiers at the
    // save as at the field.
    newClient(*clerks[0], "ZB2", "Another Zed");
    press(*clerks[0], {"F3"});
    EXPECT_TRUE(clerks[0]->waitFor("Client ID in Use")) << clerks[0]->screen();
    EXPECT_EQ(file("CLIENT.DB").size() / kClientLength, before + 3);
    press(*clerks[0], {"Enter"});
    // Its list names them all, in their place by name.
    press(*clerks[0], {"F5", "C", "Down", "Down", "Down"});
    const std::string list = settled(*clerks[0]);
    for (const std::string& id : ids) EXPECT_NE(list.find("Clerk " + id), std::string::npos) << list;
}

TEST_F(Clerks, TwoClerksAddingReturnsAtOnceGetTwoNumbers) {
    const std::string client = column("CLIENT.DB", kClientLength, 3, 4).front();
    auto first = clerk(), second = clerk();
    // Both forms are filled in before either is saved, so the second save meets a number the first
    // has just used.
    for (Tmux* session : {first.get(), second.get()}) {
        open(*session, 4, 3, "Tax Returns");
        press(*session, {"Tab"});
        type(*session, client);
        press(*session, {"Tab"});
        type(*session, "1040");
        press(*session, {"Tab"});
    }
    press(*first, {"F3"});
    press(*second, {"F3"});
    ASSERT_TRUE(second->waitFor("Return Number Taken")) << second->screen();
    const std::vector<std::string> numbers = column("RETINP.DB", kReturnLength, 1, 4);
    // The set drops repeats, so the sizes agree only if no number occurs twice in the whole file,
    // the demo's own returns included.
    const std::set<std::string> distinct(numbers.begin(), numbers.end());
    EXPECT_EQ(distinct.size(), numbers.size()) << "a number issued twice";
    const std::string last = numbers.back(), beforeLast = numbers[numbers.size() - 2];
    EXPECT_NE(last, beforeLast);
    // The form shows the number that was saved.
    EXPECT_NE(second->screen().find(last), std::string::npos) << second->screen();
    // The counter file holds the last number issued, not the next one to issue.
    EXPECT_EQ(Trimmed(file("RETNUM.DB")), last) << "the counter moves on past both";
}

TEST_F(Clerks, AReplaceOverAClientAnotherClerkChangedIsRefusedAndShowsItAsItNowStands) {
    auto first = clerk(), second = clerk();
    for (Tmux* session : {first.get(), second.get()}) {
        // F5 and Enter take the list's first entry, so both clerks hold the same client before
        // either changes it.
        open(*session, 4, 2, "═ Clients ═");
        press(*session, {"F5", "Enter"});
        press(*session, {"Tab", "Tab", "Tab"});
    }
    type(*first, "Renamed By First");
    press(*first, {"F4"});
    // Taken after the first clerk's replace, so the comparison below shows that the refused one
    // changed no byte.
    const std::string afterFirst = file("CLIENT.DB");
    type(*second, "Renamed By Second");
    press(*second, {"F4"});
    ASSERT_TRUE(second->waitFor("Changed by another user since you brought")) << second->screen();
    EXPECT_EQ(file("CLIENT.DB"), afterFirst) << "the second clerk's change is not written";
    press(*second, {"Enter"});
    EXPECT_NE(settled(*second).find("Renamed By First"), std::string::npos) << second->screen();
    // Seen now, the client is the second clerk's to change.
    press(*second, {"Tab", "Tab", "Tab"});
    type(*second, "Renamed By Second");
    press(*second, {"F4"});
    EXPECT_NE(file("CLIENT.DB").find("Renamed By Second"), std::string::npos);
}

TEST_F(Clerks, AnInvoiceOverTimeAnotherClerkHasJustBilledIsRefusedAndTotalledAgain) {
    // A return with unbilled, billable time.
    const std::string sheets = file("TIMESH.DB");
    std::string number;
    for (size_t at = 0; at + kSheetLength <= sheets.size() && number.empty(); at += kSheetLength) {
        const std::string line = sheets.substr(at, kSheetLength);
        // Passes over sheets marked '!' or 'B' and takes one whose two characters at 66 read 01 to
        // 08 and whose number in bytes 122 to 129 is above zero. The loop ends at the first such
        // sheet with a return number; a blank one lets the search go on.
        if (line[0] != '!' && line[130] != 'B' && line[66] == '0' && line[67] >= '1' && line[67] <= '8' &&
            forms::GetDouble(reinterpret_cast<const uint8_t*>(line.data() + 122)) > 0)
            number = Trimmed(line.substr(31, 4));
    }
    ASSERT_FALSE(number.empty());
    const size_t invoices = file("INVINP.DB").size() / kInvoiceLength;
    auto first = clerk(), second = clerk();
    // Both clerks enter the same return before either saves, so the second one's total still
    // counts the time the first then bills.
    for (Tmux* session : {first.get(), second.get()}) {
        open(*session, 3, 1, "═ Invoices ═");
        press(*session, {"Tab"});
        type(*session, number);
        press(*session, {"Tab"});
    }
    press(*first, {"F3"});
    // The refusal below means something only once the first invoice is in the file.
    ASSERT_EQ(file("INVINP.DB").size() / kInvoiceLength, invoices + 1);
    press(*second, {"F3"});
    ASSERT_TRUE(second->waitFor("Time Billed Meanwhile")) << second->screen();
    press(*second, {"Enter"});
    // Totalled again, the return has no time left to bill.
    EXPECT_TRUE(second->waitFor("no time that is not billed yet")) << second->screen();
    EXPECT_EQ(file("INVINP.DB").size() / kInvoiceLength, invoices + 1) << "the time billed twice";
}

TEST_F(Clerks, RebuildFilesWhileAnotherClerkWorksIsRefusedAndNamesThatClerk) {
    auto working = clerk(), rebuilding = clerk();
    const std::string sheets = file("TIMESH.DB");
    // The refusal comes up in place of a screen, so its text is what is waited for instead of a
    // title.
    open(*rebuilding, 1, 4, "in use by");
    EXPECT_NE(rebuilding->screen().find("TALY15 ("), std::string::npos) << rebuilding->screen();
    // Both clerks run TALY15, so the name alone could mean either; the process number shows that
    // the other clerk is meant.
    EXPECT_NE(rebuilding->screen().find(std::to_string(working->pid())), std::string::npos) << rebuilding->screen();
    EXPECT_EQ(file("TIMESH.DB"), sheets);
    press(*rebuilding, {"Enter"});
    EXPECT_TRUE(rebuilding->waitFor("Company")) << rebuilding->screen();
    quit(*working);
    quit(*rebuilding);
}

}  // namespace
}  // namespace e2e
