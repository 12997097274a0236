#include "records/returns.h"

#include "console/state.h"
#include "formmodel/lebytes.h"
#include "forms/formscreen.h"
#include "platform/errors.h"
#include "tests/shell/shell_fixture.h"

namespace records {
namespace {

using forms::testing::TestForm;
using platform::CharKey;
using platform::ExtendedKey;
namespace scan = platform::scan;

// The RETINP form with the stored widths of a return record: mark, number, client, name, type,
// status, description, a text for the rest and the notes.
std::vector<TestForm> ReturnForms() {
    using shell::testing::Message;
    return {
        shell::testing::Backdrop(),
        {.name = "RETINP", .top = 2, .left = 2, .bottom = 22, .right = 79, .fill = ' ', .attribute = 0x1F,
         .fields = "MARK Text 3 77 - - -1 - - - - -\n"
                   "RETNUM UpperText 4 19-22 - - - - - - - -\n"
                   "CLIENT UpperText 4 36-39 - - - - - - - -\n"
                   "CLINAME Text 4 50-75 - - 1 - - - - -\n"
                   "RETTYPE UpperText 6 19-23 - - - - - - - -\n"
                   "STATUS UpperText 6 36 - - - - - - - -\n"
                   "DESC Text 8 19-66 - - - - - - - -\n"
                   "MORE Text 10 19-38 - - - - - - - -\n"
                   "NOTES Notes 15 4-77 - - - 19 - - - -\n"},
        Message("SAVENOW", shell::testing::kYesNo, 's'),
        Message("DELETE", shell::testing::kYesNo, 'd'),
        Message("DELETED", shell::testing::kOk, 'x'),
        Message("NOREC", shell::testing::kOk, 'n'),
        Message("NOCLOO", shell::testing::kOk, 'o'),
        Message("NOCLI", shell::testing::kOk, 'c'),
        Message("RETEX", shell::testing::kOk, 'r'),
    };
}

constexpr size_t kLength = kReturnRecordLength;

std::string Padded(const std::string& text, size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

std::string Client(const std::string& id, const std::string& name, char mark = ' ') {
    std::string record(215, ' ');
    record[0] = mark;
    return record.replace(3, 4, Padded(id, 4)).replace(8, 26, Padded(name, 26));
}

// An index entry of the given layout: record number, (four zero bytes,) identifier, name.
std::string Entry(int32_t record, const std::string& id, const std::string& name, bool returnLayout = false) {
    std::string entry(returnLayout ? 8 : 4, '\0');
    forms::PutInt32(reinterpret_cast<uint8_t*>(entry.data()), record);
    return entry + Padded(id, 4) + Padded(name, 26);
}

// A return as the form stores it, without notes.
std::string Return(const std::string& number, const std::string& client, const std::string& description,
                   char mark = ' ') {
    std::string record(kLength, ' ');
    record[0] = mark;
    record.replace(1, 4, Padded(number, 4)).replace(5, 4, Padded(client, 4)).replace(41, 48, Padded(description, 48));
    return record.replace(109, 4, std::string(4, '\0'));
}

class ReturnsScreenTest : public forms::testing::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        Build(ReturnForms());
        setup.mousePresent = -1;
        setup.textAttr = 0x1F;
        setup.highlightAttr = 0x70;
        backend.idleLimit = 50;
    }

    void run() {
        forms::FormScreen screen{"TALY15.QSL", setup, texts, defs, state, action, recordCount, currentRecord};
        forms::OpenFormAction(screen, "RETINP", false);
        ReturnScreen(screen);
    }
    // Runs until the script is used up and leaves the screen where it stands.
    void runToEnd() {
        EXPECT_THROW(run(), platform::ScriptExhausted);
        platform::files().closeAll();
    }
    void clients(const std::vector<std::pair<std::string, std::string>>& idAndName) {
        std::string file, index;
        int32_t record = 0;
        for (const auto& [id, name] : idAndName) {
            file += Client(id, name);
            index += Entry(++record, id, name);
        }
        Write("CLIENT.DB", file);
        Write("CLIENT.NDX", index);
    }
    void key(uint8_t scanCode) { backend.key(ExtendedKey(scanCode)); }
    void chars(std::string_view text) {
        for (const char c : text) backend.key(CharKey(static_cast<uint8_t>(c)));
    }
    void tab() { chars("\t"); }
    void backTab() { key(scan::kShiftTab); }
    void esc() { chars("\x1b"); }
    // A message answered with a button; the button's flash passes before the next key.
    void answer(char button) {
        chars(std::string(1, button));
        backend.pause(400);
    }
    // From a fresh form: the client typed and left, then the description; F3.
    void addReturn(const std::string& client, const std::string& description) {
        tab();
        chars(client);
        tab();
        tab();
        tab();
        chars(description);
        key(scan::kF3);
    }
    const std::string& field(int k) const { return texts.at(static_cast<size_t>(k)).value; }

    menus::ScreenSetup setup;
    forms::FieldTextTable texts;
    forms::FieldDefTable defs;
    forms::FormEditState state;
    int16_t action = 0;
    int32_t recordCount = 0, currentRecord = 0;
};

TEST_F(ReturnsScreenTest, TheFirstReturnIsNumberedOneAndTheCounterMovesOnlyWhenItIsAdded) {
    clients({{"S1", "Smith"}, {"A1", "Adams"}});
    tab();
    chars("S1");
    tab();  // leaving the client field issues 0001
    backTab();
    tab();  // and again: still 0001, the counter untouched
    runToEnd();
    EXPECT_EQ(field(2), "0001");
    EXPECT_EQ(field(4).substr(0, 5), "Smith");
    EXPECT_EQ(Read("RETNUM.DB"), "");
    EXPECT_EQ(Read("RETINP.NDX"), Entry(2, "A1", "Adams", true) + Entry(1, "S1", "Smith", true));

    addReturn("S1", "Form 1040");
    addReturn("A1", "Form 1065");
    esc();
    run();
    EXPECT_EQ(Read("RETNUM.DB"), "0002");
    std::string first = Return("0001", "S1", "Form 1040");
    first.replace(9, 5, "Smith");
    std::string second = Return("0002", "A1", "Form 1065");
    second.replace(9, 5, "Adams");
    EXPECT_EQ(Read("RETINP.DB"), first + second);
}

TEST_F(ReturnsScreenTest, WithoutANumberIssuedAddingLeavesTheCounterAsItIs) {
    Write("RETNUM.DB", "0041");
    chars("X1");  // a number of its own, the client field never left
    key(scan::kF3);
    esc();
    run();
    EXPECT_EQ(Read("RETNUM.DB"), "0041");
    EXPECT_EQ(Read("RETINP.DB"), Return("X1", "", ""));
}

TEST_F(ReturnsScreenTest, TheClientIsLookedUpInTheClientIndexFile) {
    struct Case {
        const char* what;
        std::string clients, index, typed;
        std::string number, client, name;  // fields 2 to 4 afterwards
        int bells = 0;
    };
    const std::string smith = Client("S1", "Smith"), gone = Client("G1", "Gone", '!');
    const Case cases[] = {
        {"known", smith, Entry(1, "S1", "Smith"), "S1", "0001", "S1  ", "Smith"},
        {"small letters are typed as capitals", smith, Entry(1, "S1", "Smith"), "s1", "0001", "S1  ", "Smith"},
        {"unknown", smith, Entry(1, "S1", "Smith"), "X9", "0001", "    ", "", 1},
        {"a deleted client passes but gives no name", smith + gone, Entry(2, "G1", "Gone"), "G1", "0001", "G1  ", ""},
        {"an empty index neither accepts nor refuses", smith, "", "S1", "0001", "S1  ", ""},
        {"a client missing from a short index", smith + gone, Entry(2, "G1", "Gone"), "S1", "0001", "    ", "", 1},
        // Entries past the client file, as a longer file once left them, name no client.
        {"a stale entry", smith, Entry(1, "S1", "Smith") + Entry(7, "Z7", "Zed"), "Z7", "0001", "    ", "", 1},
        {"a stale entry before a good one", smith, Entry(0, "S1", "Old") + Entry(1, "S1", "Smith"), "S1", "0001",
         "S1  ", "Smith"},
    };
    for (const Case& c : cases) {
        Write("CLIENT.DB", c.clients);
        Write("CLIENT.NDX", c.index);
        backend.bells = 0;
        tab();
        chars(c.typed);
        tab();
        if (c.bells != 0) answer('\r');
        runToEnd();
        EXPECT_EQ(field(2), c.number) << c.what;
        EXPECT_EQ(field(3), c.client) << c.what;
        EXPECT_EQ(forms::RecordBuffer(texts).substr(9, 26), Padded(c.name, 26)) << c.what;
        EXPECT_EQ(backend.bells, c.bells) << c.what;
        EXPECT_EQ(state.current, c.bells != 0 ? 3 : 5) << c.what;
        EXPECT_EQ(platform::HeadlessBackend::RowText(machine, 4).substr(35, 4), c.client) << c.what;
    }
}

TEST_F(ReturnsScreenTest, ANumberThatALiveReturnHasIsRefused) {
    clients({{"S1", "Smith"}});
    Write("RETINP.DB", Return("0001", "S1", "Kept") + Return("0003", "S1", "Deleted", '!'));
    // The counter lags behind the file: the number it offers is taken.
    tab();
    chars("S1");
    tab();
    answer('\r');  // RETEX
    runToEnd();
    EXPECT_EQ(field(2), "    ");
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(field(4).substr(0, 5), "Smith");

    // A deleted return's number is free; a number typed over the one offered is checked too,
    // against the returns added on this visit as well.
    Write("RETNUM.DB", "0002");
    addReturn("S1", "Third");
    chars("0005");  // a number typed before the client is replaced by the one issued, 0004
    chars("S1");
    tab();
    backTab();
    backTab();
    chars("0003");  // taken by the return just added
    answer('\r');  // RETEX
    chars("0009");
    key(scan::kF3);
    esc();
    backend.bells = 0;
    run();
    EXPECT_EQ(backend.bells, 1);
    const std::string file = Read("RETINP.DB");
    ASSERT_EQ(file.size(), 4 * kLength);
    EXPECT_EQ(file.substr(2 * kLength + 1, 4), "0003");
    EXPECT_EQ(file.substr(3 * kLength + 1, 4), "0009");
    EXPECT_EQ(Read("RETNUM.DB"), "0004");
}

TEST_F(ReturnsScreenTest, BrowsingShowsNewestFirstPassesOverADeletedReturnAndStartsAgain) {
    key(scan::kF6);
    answer('\r');  // NOREC
    runToEnd();
    EXPECT_EQ(backend.bells, 0);

    Write("RETINP.DB", Return("0001", "A", "One") + Return("0002", "B", "Two", '!') + Return("0003", "C", "Three"));
    std::vector<std::string> shown;
    for (int presses = 1; presses <= 4; ++presses) {
        backend.bells = 0;
        for (int i = 1; i <= presses; ++i) {
            key(scan::kF6);
            if (i == 2) answer('\r');  // DELETED
        }
        runToEnd();
        shown.push_back(field(2));
        EXPECT_EQ(backend.bells, presses >= 2 ? 1 : 0);
    }
    // The deleted one leaves the form as it was.
    EXPECT_EQ(shown, (std::vector<std::string>{"0003", "0003", "0001", "0003"}));
}

TEST_F(ReturnsScreenTest, ReplaceAndDeleteActOnTheReturnOnTheFormAfterADeletedOneWasPassedOver) {
    const std::string one = Return("0001", "A", "One"), two = Return("0002", "B", "Two", '!');
    Write("RETINP.DB", one + two + Return("0003", "C", "Three"));
    key(scan::kF6);  // 0003
    key(scan::kF6);  // 0002 is deleted: 0003 stays on the form
    answer('\r');
    tab();
    tab();
    tab();
    tab();
    chars("Changed");
    key(scan::kF4);
    key(scan::kF6);  // 0001
    key(scan::kF7);
    answer('Y');
    esc();
    run();
    std::string deleted = one;
    deleted[0] = '!';
    EXPECT_EQ(Read("RETINP.DB"), deleted + two + Return("0003", "C", "Changed"));

    // With no return shown since the last clear there is nothing to write over.
    for (const uint8_t scanCode : {scan::kF4, scan::kF7}) {
        key(scan::kF6);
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
        EXPECT_EQ(Read("RETINP.DB"), deleted + two + Return("0003", "C", "Changed"));
    }
}

TEST_F(ReturnsScreenTest, NotesAreKeptAcrossBrowsingAndTheNextVisit) {
    for (int i = 0; i < 6; ++i) tab();
    chars("Papers in the blue folder");
    tab();
    key(scan::kF3);
    addReturn("", "Second");
    key(scan::kF6);  // the second, without notes
    key(scan::kF6);
    runToEnd();
    const std::string notes = "Papers in the blue folder\x14";
    EXPECT_EQ(field(9), notes);
    EXPECT_EQ(Read("RETINP.NOT"), std::string("\x1a\0", 2) + notes);

    key(scan::kF6);
    key(scan::kF6);
    runToEnd();
    EXPECT_EQ(field(9), notes);
}

TEST_F(ReturnsScreenTest, AClientChosenByNameFillsIdentifierAndName) {
    key(scan::kF5);
    answer('\r');  // NOCLOO
    runToEnd();

    Write("CLIENT.DB", Client("B1", "Baker") + Client("G1", "Gone", '!') + Client("A1", "Adams"));
    key(scan::kF5);
    chars("\r");  // Adams, first by name
    runToEnd();
    EXPECT_EQ(field(3), "A1  ");
    EXPECT_EQ(field(4), Padded("Adams", 26));
    EXPECT_EQ(field(2), "    ");  // no number until the client field is left
    EXPECT_EQ(Read("RETINP.NDX"), Entry(3, "A1", "Adams", true) + Entry(1, "B1", "Baker", true) +
                                      Entry(2, "G1", "Gone", true));

    key(scan::kF5);
    key(scan::kEnd);
    chars("\r");  // Gone
    answer('\r');  // DELETED
    runToEnd();
    EXPECT_EQ(field(3), "    ");
    EXPECT_EQ(backend.bells, 1);
}

// A code table's record: deletion mark, code, meaning.
std::string Code(char mark, const std::string& code, size_t width, const std::string& meaning, size_t length) {
    return (std::string(1, mark) + Padded(code, width) + meaning + std::string(length, ' ')).substr(0, length);
}

// The return's type and status take only codes of their tables: F5 lists the live ones, and a
// code typed that the table lacks (or only as deleted) is refused at once with what the field
// may hold, whether the field is left or the form saved from it; blank stays allowed.
TEST_F(ReturnsScreenTest, TypeAndStatusHoldOnlyCodesOfTheirTablesWhichF5Lists) {
    Write("STATUS.DB", Code(' ', "R", 1, "Papers received", 37) + Code('!', "Q", 1, "Retired", 37) +
                           Code(' ', "P", 1, "In preparation", 37));
    Write("RETTYPE.DB", Code(' ', "1040", 5, "Individual", 18) + Code(' ', "1120S", 5, "S Corp", 18));
    tab();
    tab();            // on the type
    chars("1040");
    tab();            // on the status
    chars("Q");       // full: left at once, and refused
    runToEnd();
    EXPECT_EQ(backend.bells, 1);
    EXPECT_EQ(state.current, 6);
    EXPECT_EQ(field(6), " ");
    EXPECT_NE(platform::HeadlessBackend::RowText(machine, 8).find(
                  "Status \"Q\" is not one of the status codes. It may hold R or P,"),
              std::string::npos)
        << platform::HeadlessBackend::RowText(machine, 8);

    const auto toStatus = [this] {
        for (int i = 0; i < 3; ++i) tab();
    };
    toStatus();
    key(scan::kF5);   // the list under the status, from its first code
    runToEnd();
    EXPECT_NE(platform::HeadlessBackend::RowText(machine, 8).find("R  Papers received"), std::string::npos);
    EXPECT_NE(platform::HeadlessBackend::RowText(machine, 9).find("P  In preparation"), std::string::npos);
    toStatus();
    key(scan::kF5);
    key(scan::kDown);
    chars("\r");      // P taken
    runToEnd();
    EXPECT_EQ(field(6), "P");
    EXPECT_EQ(state.recordDirty, -1);
    toStatus();
    key(scan::kF5);
    esc();            // nothing taken
    runToEnd();
    EXPECT_EQ(field(6), " ");

    tab();
    tab();
    chars("112");     // typed and saved from the field: refused, nothing saved
    key(scan::kF3);
    runToEnd();
    EXPECT_EQ(Read("RETINP.DB"), "");
    EXPECT_EQ(field(5).find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(state.current, 5);
    EXPECT_EQ(backend.bells, 2);

    tab();
    tab();
    chars("1120SP");
    key(scan::kF3);
    for (int i = 0; i < 4; ++i) tab();  // a new return with type and status left blank
    chars("blank codes");
    key(scan::kF3);
    esc();
    run();
    const std::string file = Read("RETINP.DB");
    ASSERT_EQ(file.size(), 2 * kLength);
    EXPECT_EQ(file.substr(35, 6), "1120SP");
    EXPECT_EQ(file.substr(kLength + 35, 6), "      ");
    EXPECT_EQ(file.substr(kLength + 41, 11), "blank codes");
    EXPECT_EQ(backend.bells, 2);

    key(scan::kF6);   // the newest return: type and status blank; the one before holds P
    key(scan::kF6);
    toStatus();
    chars("Q");       // refused: the status it held comes back
    runToEnd();
    EXPECT_EQ(field(6), "P");
    EXPECT_EQ(state.current, 6);
}

TEST_F(ReturnsScreenTest, OddFilesNeverHaveAReturnWrittenOverAnother) {
    // A torn record at the end, a counter of blanks and punctuation, an index longer than the
    // clients it lists.
    const std::string kept = Return("0001", "A", "One") + Return("0002", "B", "Two");
    Write("RETINP.NDX", std::string(38 * 3, 'x'));
    clients({{"S1", "Smith"}});
    using namespace std::string_literals;
    for (const auto& [counter, next] : {std::pair{"1-9 "s, "2-0 "s}, std::pair{"\0\0" "9\0"s, "\0\0" "0\0"s}}) {
        Write("RETINP.DB", kept + std::string(50, 'T'));
        Write("RETNUM.DB", counter);
        addReturn("S1", "Three");
        esc();
        run();
        const std::string file = Read("RETINP.DB");
        ASSERT_EQ(file.size(), 3 * kLength);
        EXPECT_EQ(file.substr(0, 2 * kLength), kept);
        EXPECT_EQ(file.substr(2 * kLength + 1, 4), next);
        EXPECT_EQ(Read("RETNUM.DB"), next);
    }
    EXPECT_EQ(Read("RETINP.NDX"), Entry(1, "S1", "Smith", true) + std::string(38 * 2, 'x'));
}

TEST_F(ReturnsScreenTest, AnUnsavedReturnIsOfferedForAddingOnNewAndOnLeaving) {
    clients({{"S1", "Smith"}});
    tab();
    chars("S1");
    tab();
    key(scan::kF2);
    answer('Y');  // added as 0001
    tab();
    chars("S1");
    tab();
    key(scan::kF2);
    answer('N');  // dropped: the counter stays at 0001
    tab();
    chars("S1");
    tab();
    esc();
    answer('Y');  // added as 0002
    run();
    const std::string file = Read("RETINP.DB");
    ASSERT_EQ(file.size(), 2 * kLength);
    EXPECT_EQ(file.substr(1, 4), "0001");
    EXPECT_EQ(file.substr(kLength + 1, 4), "0002");
    EXPECT_EQ(Read("RETNUM.DB"), "0002");
}

}  // namespace
}  // namespace records
