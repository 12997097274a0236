// The client screen in a real terminal over the installation's form library: a first client, the
// name order of the index file and the lookup list, taken identifiers, replacing, deleting, a
// replace with no client chosen, and notes kept across a restart by mouse alone. CLIENT.DB and
// CLIENT.NDX are checked byte by byte.
#include <chrono>
#include <fstream>
#include <thread>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr size_t kRecord = 215;

class Clients : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (IsSkipped()) return;
        std::ofstream(data_ / "TALY15.INI") << "city = Springfield\nstate = IL\nzip = 62701\nsound = off\n";
    }

    static void open(Tmux& session) {
        press(session, {"Right", "Right", "Right", "Right", "Down", "Enter"});
        ASSERT_TRUE(session.waitFor("═ Clients ═")) << session.screen();
        std::this_thread::sleep_for(200ms);
    }
    // From the first field: the identifier, the kind left empty, the name; then F3.
    static void add(Tmux& session, const std::string& id, const std::string& name) {
        press(session, {"Tab"});
        type(session, id);
        press(session, {"Tab", "Tab"});
        type(session, name);
        press(session, {"F3"});
        std::this_thread::sleep_for(150ms);
    }
    static void answer(Tmux& session, const char* message, const char* key) {
        ASSERT_TRUE(session.waitFor(message)) << session.screen();
        press(session, {key});
        std::this_thread::sleep_for(250ms);
    }

    // A client record as the CLIENT form stores a new client with only these fields typed.
    static std::string Record(const std::string& id, const std::string& name, char mark = ' ') {
        std::string record(kRecord, ' ');
        record[0] = mark;
        for (const size_t date : {1, 34, 71, 189, 195}) record.replace(date, 2, "\x01\x80");  // blank
        record.replace(3, id.size(), id);
        record.replace(8, name.size(), name);
        record.replace(110, 20, "Springfield  IL62701");
        record.replace(197, 8, "\xe2\xff\xff\xff\xff\xff\xef\xff");  // no usual fee
        record.replace(211, 4, std::string(4, '\0'));                 // no notes
        return record;
    }
    static std::string Entry(char record, const std::string& id, const std::string& name) {
        return std::string{record, 0, 0, 0} + (id + "    ").substr(0, 4) + (name + std::string(26, ' ')).substr(0, 26);
    }
};

TEST_F(Clients, AnEmptyFileGivesDefaultsNoListAndRecordOneWithOneEntry) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    EXPECT_NE(row(session.screen(), 10).find("City         Springfield     State IL   ZIP 62701"), std::string::npos)
        << session.screen();
    press(session, {"F5"});
    answer(session, "There are no clients to choose from yet.", "Enter");
    add(session, "AD1", "Adams, Ann");
    EXPECT_EQ(read("CLIENT.DB"), Record("AD1", "Adams, Ann"));
    EXPECT_EQ(read("CLIENT.NDX"), Entry(1, "AD1", "Adams, Ann"));
    press(session, {"Escape"});  // nothing typed since: no question
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

// After F3 the foot of the screen says what was saved, on the fresh form that follows, and the
// next key both takes the line away and does what it does.
TEST_F(Clients, AClientAddedIsSaidSoAtTheFootUntilTheNextKey) {
    write("CLIENT.DB", Record("OL1", "Older, Otto"));
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    const std::string empty = withoutTime(settled(session));
    const std::string foot = row(empty, 25);
    add(session, "AD1", "Adams, Ann");
    const std::string said = withoutTime(settled(session));
    EXPECT_NE(row(said, 25).find("Client added as record 2"), std::string::npos) << said;
    for (int r = 1; r <= 24; ++r) EXPECT_EQ(row(said, r), row(empty, r)) << "row " << r << " is the fresh form's";
    EXPECT_EQ(read("CLIENT.DB"), Record("OL1", "Older, Otto") + Record("AD1", "Adams, Ann"));

    press(session, {"Tab"});
    type(session, "B");
    const std::string after = settled(session);
    EXPECT_EQ(row(after, 25), foot) << after;
    EXPECT_NE(row(after, 4).find("Client ID B"), std::string::npos) << after;

    press(session, {"Escape", "N"});  // the B not saved
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

TEST_F(Clients, ClientsTypedOutOfOrderAreIndexedAndListedByNameAndOneIsChosenRefusedAndReplaced) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    const std::vector<std::pair<std::string, std::string>> typed = {
        {"Y1", "Young, Yvonne"}, {"B1", "Baker, Bob"}, {"D1", "de Vries, Daan"}, {"C1", "Cole, Cy"}, {"A1", "Adams, Al"}};
    std::string file;
    for (const auto& [id, name] : typed) {
        add(session, id, name);
        file += Record(id, name);
    }
    EXPECT_EQ(read("CLIENT.DB"), file);
    // Capitals sort before small letters.
    const std::string order = Entry(5, "A1", "Adams, Al") + Entry(2, "B1", "Baker, Bob") + Entry(4, "C1", "Cole, Cy") +
                              Entry(1, "Y1", "Young, Yvonne") + Entry(3, "D1", "de Vries, Daan");
    EXPECT_EQ(read("CLIENT.NDX"), order);

    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    const std::string list = session.screen();
    const char* names[] = {"Adams, Al", "Baker, Bob", "Cole, Cy", "Young, Yvonne", "de Vries, Daan"};
    for (int i = 0; i < 5; ++i) EXPECT_NE(row(list, 13 + i).find(names[i]), std::string::npos) << list;
    press(session, {"Down", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor("Cole, Cy")) << session.screen();
    EXPECT_NE(row(session.screen(), 4).find("Client ID C1"), std::string::npos) << session.screen();

    // Another client's identifier is refused and emptied.
    press(session, {"Tab"});
    type(session, "Y1");
    press(session, {"Tab"});
    answer(session, "Another client already has this client ID.", "Enter");
    EXPECT_NE(row(session.screen(), 4).find("Client ID      "), std::string::npos) << session.screen();
    type(session, "C1");

    // Replacing writes the chosen record in place; the index keeps its order until the next opening.
    press(session, {"Tab", "Tab"});
    type(session, "Cole, Cyrus");
    press(session, {"F4"});
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(read("CLIENT.DB"), file.substr(0, 3 * kRecord) + Record("C1", "Cole, Cyrus") + file.substr(4 * kRecord));
    EXPECT_EQ(read("CLIENT.NDX"), order);
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

TEST_F(Clients, ADeletedClientStaysListedAndIsReportedWhenChosenAgain) {
    std::ofstream(data_ / "CLIENT.DB", std::ios::binary) << Record("A1", "Able") + Record("B1", "Brown");
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    press(session, {"Down", "Enter"});
    ASSERT_TRUE(session.waitFor("Brown")) << session.screen();
    press(session, {"F7"});
    answer(session, "Delete the record shown?", "y");
    EXPECT_EQ(read("CLIENT.DB"), Record("A1", "Able") + Record("B1", "Brown", '!'));
    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    EXPECT_NE(row(session.screen(), 14).find("Brown"), std::string::npos) << session.screen();
    press(session, {"Down", "Enter"});
    answer(session, "This record is marked as deleted", "Enter");
    // The deleted client keeps its identifier.
    press(session, {"Tab"});
    type(session, "B1");
    press(session, {"Tab"});
    answer(session, "Another client already has this client ID.", "Enter");
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(read("CLIENT.NDX"), Entry(1, "A1", "Able") + Entry(2, "B1", "Brown"));
    quit(session);
}

TEST_F(Clients, ReplacingAfterNewIsAReportedBadRecordNumberAndTheMainScreenComesBack) {
    std::ofstream(data_ / "CLIENT.DB", std::ios::binary) << Record("A1", "Able");
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    press(session, {"Enter", "F2", "F4"});
    answer(session, "There was no record to replace or delete.", "Enter");
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(read("CLIENT.DB"), Record("A1", "Able"));
    quit(session);
}

// A clerk who opens F5 and changes their mind leaves with Esc and keeps what was typed; taking a
// client over it asks first. F1's help closes with the Esc that leaves the form on.
TEST_F(Clients, EscLeavesTheListTakingNothingAndTakingAClientOverTypedChangesAsksFirst) {
    std::ofstream(data_ / "CLIENT.DB", std::ios::binary) << Record("A1", "Able") + Record("B1", "Brown");
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    press(session, {"Tab", "Tab", "Tab"});
    type(session, "Newcomer, Nora");
    press(session, {"F1"});
    ASSERT_TRUE(session.waitFor("as it should sort")) << session.screen();
    press(session, {"Escape"});
    std::string screen = settled(session);
    EXPECT_EQ(screen.find("as it should sort"), std::string::npos) << screen;
    EXPECT_NE(screen.find("═ Clients ═"), std::string::npos) << screen;
    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    press(session, {"Down", "Escape"});
    screen = settled(session);
    EXPECT_EQ(screen.find("LOOKUP"), std::string::npos) << screen;
    EXPECT_NE(row(screen, 6).find("Newcomer, Nora"), std::string::npos) << screen;
    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    press(session, {"Down", "Enter"});
    answer(session, "Save them now?", "n");
    ASSERT_TRUE(session.waitFor("Brown")) << session.screen();
    EXPECT_EQ(read("CLIENT.DB"), Record("A1", "Able") + Record("B1", "Brown"));
    press(session, {"Escape"});  // Brown unchanged: no question
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

// The same by mouse alone: a right double click leaves the list, a double click takes an entry.
TEST_F(Clients, ByMouseAloneTheRightDoubleClickLeavesTheListAndTakingAsksFirst) {
    std::ofstream(data_ / "CLIENT.DB", std::ios::binary) << Record("A1", "Able") + Record("B1", "Brown");
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    click(session, 6, 20);  // the name
    std::this_thread::sleep_for(100ms);
    type(session, "Newcomer, Nora");
    click(session, 21, 42);  // F5 Find
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    session.click(14, 25, 1);
    std::this_thread::sleep_for(50ms);
    session.click(14, 25, 1);
    std::string screen = settled(session);
    EXPECT_EQ(screen.find("LOOKUP"), std::string::npos) << screen;
    EXPECT_NE(row(screen, 6).find("Newcomer, Nora"), std::string::npos) << screen;
    click(session, 21, 42);
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    session.click(14, 25);
    std::this_thread::sleep_for(50ms);
    session.click(14, 25);  // Brown
    ASSERT_TRUE(session.waitFor("Save them now?")) << session.screen();
    settled(session);
    const auto cells = session.cells();
    int yes = 0;
    for (size_t c = 0; c + 2 < cells[13].size() && yes == 0; ++c)
        if (cells[13][c].glyph == "Y" && cells[13][c + 1].glyph == "e") yes = static_cast<int>(c) + 1;
    ASSERT_NE(yes, 0) << session.screen();
    click(session, 14, yes);
    ASSERT_TRUE(session.waitFor("Brown")) << session.screen();
    EXPECT_EQ(read("CLIENT.DB").substr(2 * kRecord + 8, 14), "Newcomer, Nora");
    click(session, 21, 62);  // Esc Done
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

// An office that prefers to Tab sets autoskip = off: a state typed full keeps the cursor, and
// the Tab after it goes to the ZIP code instead of past it.
TEST_F(Clients, WithAutoskipOffATabAfterAFullFieldGoesToTheNextField) {
    std::ofstream(data_ / "TALY15.INI") << "city = Springfield\nstate = IL\nzip = 62701\nsound = off\nautoskip = off\n";
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    press(session, {"Tab", "Tab", "Tab"});
    type(session, "Tabber, Tom");
    press(session, std::vector<std::string>(8, "Tab"));  // on to the state
    type(session, "ny");
    press(session, {"Tab"});
    type(session, "10001");
    press(session, {"F3"});
    std::this_thread::sleep_for(300ms);
    const std::string file = read("CLIENT.DB");
    ASSERT_EQ(file.size(), kRecord);
    EXPECT_EQ(file.substr(110, 20), "Springfield  NY10001");
    EXPECT_EQ(file.substr(130, 30), std::string(30, ' '));  // the occupation after it
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

// No form uses Alt with a letter: pressed in the middle of a name it leaves the cursor where it
// was, and what is typed next goes on from there.
TEST_F(Clients, AnAltKeyInTheMiddleOfANameLeavesTheCursorWhereItWas) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    press(session, {"Tab", "Tab", "Tab"});
    type(session, "Sren scar x");
    press(session, {"Home", "Right", "Right", "M-x", "M-2"});
    type(session, "yz");
    press(session, {"F3"});
    std::this_thread::sleep_for(300ms);
    const std::string file = read("CLIENT.DB");
    ASSERT_EQ(file.size(), kRecord);
    EXPECT_EQ(file.substr(8, 11), "Sryz scar x");
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

TEST_F(Clients, NotesTypedWithTheMouseAloneAreThereAfterARestart) {
    {
        Tmux session(TALY15_PATH, data_.string());
        start(session);
        open(session);
        click(session, 6, 20);  // the name
        std::this_thread::sleep_for(100ms);
        type(session, "Noteworthy, Nan");
        click(session, 17, 4);  // the notes
        std::this_thread::sleep_for(100ms);
        type(session, "Prefers mail.");
        click(session, 21, 22);  // F3 Add
        std::this_thread::sleep_for(300ms);
        click(session, 21, 62);  // Esc Done
        ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
        quit(session);
    }
    EXPECT_EQ(read("CLIENT.DB").substr(8, 15), "Noteworthy, Nan");
    EXPECT_EQ(read("CLIENT.NDX"), Entry(1, "", "Noteworthy, Nan"));
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    click(session, 21, 42);  // F5 Find
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    session.click(13, 25);
    std::this_thread::sleep_for(50ms);
    session.click(13, 25);  // a double click chooses
    ASSERT_TRUE(session.waitFor("Prefers mail.")) << session.screen();
    EXPECT_NE(row(session.screen(), 6).find("Noteworthy, Nan"), std::string::npos) << session.screen();
    click(session, 21, 62);
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

}  // namespace
}  // namespace e2e
