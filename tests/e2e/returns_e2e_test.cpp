// The returns screen in a real terminal over the installation's library: numbering, the client
// and number checks, browsing and deleting, with the files checked byte by byte.
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

// Appending width blanks first makes the cut always valid: short or empty text is filled out to
// width, and longer text is cut to it.
std::string Padded(const std::string& text, size_t width) { return (text + std::string(width, ' ')).substr(0, width); }

// Each replacement is exactly as long as the span it covers, so the record stays 215 bytes with
// the ID at offset 3 and the name at offset 8.
std::string Client(const std::string& id, const std::string& name) {
    std::string record(215, ' ');
    return record.replace(3, 4, Padded(id, 4)).replace(8, 26, Padded(name, 26));
}

// Low byte first whatever the host's byte order: 2 becomes 02 00 00 00. The zero bytes are part of
// the value, so the result has to stay a std::string and not pass through a C string.
std::string Number32(int32_t n) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return bytes;
}

// A return of the installation's RETINP form: the empty dates stored as -32767, no notes unless
// a notes position is given.
std::string Return(const std::string& number, const std::string& client, const std::string& name,
                   const std::string& type, char status, const std::string& description, int32_t notes = 0) {
    // The widths add up to the offsets the tests read: 1 + 4 + 4 + 26 + 5 puts the status at 40,
    // and the description runs from 41 to 88. With the four blanks after it, the dates start at
    // 93.
    std::string record = " " + Padded(number, 4) + Padded(client, 4) + Padded(name, 26) + Padded(type, 5) + status +
                         Padded(description, 48) + "    ";
    // Bytes 01 80, low byte first, are 0x8001, which is -32767 as a signed 16-bit number.
    for (int date = 0; date < 3; ++date) record += "\x01\x80";
    // The six date bytes end at 98, the ten blanks fill 99 to 108 and the notes position takes the
    // last four bytes, 113 in all. A position of 0 means no notes.
    return record + std::string(10, ' ') + Number32(notes);
}

// The client and code table files are in place before a session starts. A test that needs further
// files writes them before it constructs its Tmux.
class Returns : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // A skip in the base SetUp only returns from that function, so without this check the
        // files would still be set up for a test that won't run.
        if (IsSkipped()) return;
        write("CLIENT.DB", Client("C001", "Smith John") + Client("C002", "Adams Mary") + Client("C003", "Brown Ann"));
        // The index is in name order while the records are in ID order: Adams is record 2, Brown 3
        // and Smith 1, counted from 1. An entry is the record number, the ID and the name, 34
        // bytes.
        write("CLIENT.NDX", Number32(2) + "C002" + Padded("Adams Mary", 26) + Number32(3) + "C003" +
                                Padded("Brown Ann", 26) + Number32(1) + "C001" + Padded("Smith John", 26));
        // The code tables an office starts with.
        for (const char* table : {"STATUS.DB", "RETTYPE.DB"})
            std::filesystem::copy_file(kLibraryDir.parent_path() / "installation/data" / table, data_ / table);
    }
    // The arrow keys count from the highlight's place on a freshly started main screen. A failed
    // ASSERT here ends only this helper, not the test that called it.
    static void open(Tmux& session) {
        press(session, {"Right", "Right", "Right", "Right", "Down", "Down", "Enter"});  // Enter / Returns
        ASSERT_TRUE(session.waitFor("Tax Returns")) << session.screen();
        std::this_thread::sleep_for(200ms);
    }
    // Works only when the form has no unsaved changes; otherwise Escape brings up the "Save them
    // now?" question and the wait for the main screen fails.
    static void leave(Tmux& session) {
        press(session, {"Escape"});
        ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    }
    // The return number, client and name as the form shows them.
    static std::string numberRow(Tmux& session) {
        const std::string line = row(settled(session), 4);
        const size_t at = line.find("Return number");
        // Without the label the whole row is returned, so a failed comparison prints what was
        // there. The 60 cells reach 14 characters into the name.
        return at == std::string::npos ? line : line.substr(at, 60);
    }
    // The label's 13 characters and two blanks put the number at offset 15.
    static std::string shownNumber(Tmux& session) { return numberRow(session).substr(15, 4); }
};

TEST_F(Returns, TheFirstReturnIsNumberedOneOnceAndKeepsWhatWasTypedAndItsNotes) {
    {
        Tmux session(TALY15_PATH, data_.string());
        start(session);
        open(session);
        // Opening the form has already written this index: the client index's entries in the same
        // order, with four zero bytes put in after the record number.
        EXPECT_EQ(read("RETINP.NDX"), Number32(2) + std::string(4, '\0') + "C002" + Padded("Adams Mary", 26) +
                                          Number32(3) + std::string(4, '\0') + "C003" + Padded("Brown Ann", 26) +
                                          Number32(1) + std::string(4, '\0') + "C001" + Padded("Smith John", 26));
        press(session, {"Tab"});
        type(session, "c001");  // a full field moves on: the client field is left
        ASSERT_TRUE(session.waitFor("Smith John")) << session.screen();
        press(session, {"BTab", "Tab"});  // and left again
        EXPECT_EQ(numberRow(session), "Return number  0001   Client ID C001     Name Smith John    ");
        // The number is only offered so far. The counter is written when the return is saved, so
        // leaving the client field twice must not use up a number.
        EXPECT_EQ(read("RETNUM.DB"), "");
        // Four characters don't fill the five of the type field, so Tab has to move on.
        type(session, "1040");
        press(session, {"Tab"});
        type(session, "P");  // the status fills its field
        type(session, "Individual return");
        click(session, 15, 10);  // into the notes
        std::this_thread::sleep_for(200ms);
        type(session, "Papers in the blue folder");
        press(session, {"F3"});
        std::this_thread::sleep_for(300ms);
        EXPECT_EQ(read("RETNUM.DB"), "0001");
        EXPECT_EQ(read("RETINP.DB"), Return("0001", "C001", "Smith John", "1040", 'P', "Individual return", 1));
        // Checks the offsets without relying on Return: the status at 40 with the description
        // straight after it.
        EXPECT_EQ(read("RETINP.DB").substr(40, 18), "PIndividual return");
        const std::string notes = read("RETINP.NOT");
        EXPECT_EQ(notes.substr(2), "Papers in the blue folder\x14");
        // The first two bytes hold the length, low byte first, and count the closing 0x14: 25
        // characters of text give 26, so 1A 00.
        EXPECT_EQ(notes.substr(0, 2), std::string(1, static_cast<char>(notes.size() - 2)) + '\0');
        leave(session);
        quit(session);
    }
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    press(session, {"F6"});
    ASSERT_TRUE(session.waitFor("Papers in the blue folder")) << session.screen();
    EXPECT_EQ(shownNumber(session), "0001");
    // The next return is offered the number after the counter's.
    press(session, {"F2", "Tab"});
    type(session, "C002");
    ASSERT_TRUE(session.waitFor("Adams Mary")) << session.screen();
    EXPECT_EQ(shownNumber(session), "0002");
    // The client typed above is unsaved, so Escape asks first. Answering n drops the return, and
    // the counter stays at 0001 although 0002 was offered.
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("Save them now?")) << session.screen();
    press(session, {"n"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
    EXPECT_EQ(read("RETNUM.DB"), "0001");
}

// The status takes the codes of the status table and the preparer an employee's ID: a code the
// table lacks is refused with what the field may hold, and F5 there lists the codes.
TEST_F(Returns, AStatusOrPreparerNotInItsTableIsRefusedAndF5ListsTheCodes) {
    // The ID is at offset 1 and the name at offset 7. The text takes 23 bytes, and blanks fill the
    // record to 374.
    write("EMPLOY.DB", std::string(" LID1  Lindqvist, Diane") + std::string(374 - 23, ' '));
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    press(session, {"Tab"});
    type(session, "c001");
    ASSERT_TRUE(session.waitFor("Smith John")) << session.screen();
    press(session, {"Tab"});  // the type left blank
    type(session, "q");
    ASSERT_TRUE(session.waitFor("Status \"Q\" is not one of the status codes.")) << session.screen();
    EXPECT_NE(session.screen().find("V, C, E or F, or stay blank. F5 lists them."), std::string::npos)
        << session.screen();
    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("P  In preparation")) << session.screen();
    // Two Downs reach P from where the list opens, so this step depends on the order of the
    // installed status table.
    press(session, {"Down", "Down", "Enter"});
    ASSERT_TRUE(session.waitFor("Status    P")) << session.screen();
    press(session, {"Down", "Down", "Down"});  // the preparer
    type(session, "xx");
    press(session, {"Tab"});
    ASSERT_TRUE(session.waitFor("Preparer \"XX\" is not one of the employee IDs. It may hold LID1,"))
        << session.screen();
    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("LID1  Lindqvist, Diane")) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("Preparer       LID1")) << session.screen();
    press(session, {"F3"});
    std::this_thread::sleep_for(300ms);
    const std::string file = read("RETINP.DB");
    ASSERT_EQ(file.size(), 113u);
    // The five blanks are the type left empty, at 35 to 39; the status follows at 40.
    EXPECT_EQ(file.substr(35, 6), "     P");
    // The preparer takes the first four of the bytes that Return leaves blank after the dates.
    EXPECT_EQ(file.substr(99, 4), "LID1");
    leave(session);
    quit(session);
}

TEST_F(Returns, AnUnknownClientAndANumberInUseAreRefused) {
    write("RETINP.DB", Return("0001", "C001", "Smith John", "1040", 'A', "First"));
    write("RETNUM.DB", "0001");
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    press(session, {"Tab"});
    type(session, "X999");
    ASSERT_TRUE(session.waitFor("Client Not Found")) << session.screen();
    press(session, {"Enter"});
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(numberRow(session), "Return number  0002   Client ID          Name               ");
    type(session, "C002");  // the cursor is back in the client field
    ASSERT_TRUE(session.waitFor("Adams Mary")) << session.screen();
    // The full client field has moved the cursor on to the type, so it takes two steps back to
    // reach the number.
    press(session, {"BTab", "BTab"});
    type(session, "0001");  // typed over the number offered: return 0001 has it
    ASSERT_TRUE(session.waitFor("Return Number in Use")) << session.screen();
    press(session, {"Enter"});
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(shownNumber(session), "    ");
    type(session, "0007");
    press(session, {"F3"});
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(read("RETINP.DB"), Return("0001", "C001", "Smith John", "1040", 'A', "First") +
                                     Return("0007", "C002", "Adams Mary", "", ' ', ""));
    // The counter goes up by one from 0001 and doesn't jump to the 0007 that was typed and saved.
    EXPECT_EQ(read("RETNUM.DB"), "0002");
    leave(session);
    quit(session);
}

TEST_F(Returns, BrowsingGoesNewestFirstAndRoundAndPassesOverADeletedReturn) {
    const std::string one = Return("0001", "C001", "Smith John", "1040", 'A', "One");
    const std::string two = Return("0002", "C002", "Adams Mary", "1065", 'B', "Two");
    const std::string three = Return("0003", "C003", "Brown Ann", "1120", 'C', "Three");
    write("RETINP.DB", one + two + three);
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    std::vector<std::string> shown;
    for (int i = 0; i < 4; ++i) {
        press(session, {"F6"});
        shown.push_back(shownNumber(session));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0003", "0002", "0001", "0003"}));

    // With the mouse alone: 0002 shown with the key legend's F6, deleted with its F7 and Yes.
    click(session, 21, 52);
    EXPECT_EQ(shownNumber(session), "0002");
    click(session, 21, 62);
    ASSERT_TRUE(session.waitFor("Delete the record shown?")) << session.screen();
    const std::string question = settled(session);
    int yesRow = 1;
    while (yesRow <= 25 && row(question, yesRow).find("Delete the record shown?") == std::string::npos) ++yesRow;
    const std::string line = row(question, yesRow);
    const size_t yes = line.find("Yes");
    ASSERT_NE(yes, std::string::npos) << question;
    int column = 1;  // cells before it, each one UTF-8 character
    // A UTF-8 continuation byte has the top bits 10 and adds no cell. A three-byte box line and
    // two blanks before the word make yes 5 but column 4.
    for (size_t i = 0; i < yes; ++i) column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80 ? 1 : 0;
    // One cell further on is the "e" of Yes, well inside the answer.
    click(session, yesRow, column + 1);
    std::this_thread::sleep_for(400ms);
    std::string deleted = two;
    // Deleting only changes the record's first byte from blank to '!'. The record keeps its place,
    // so the others don't move.
    deleted[0] = '!';
    EXPECT_EQ(read("RETINP.DB"), one + deleted + three);

    shown.clear();
    for (int i = 0; i < 3; ++i) {
        press(session, {"F6"});
        shown.push_back(shownNumber(session));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"0001", "0003", "0003"}));  // the last one met 0002
    EXPECT_NE(settled(session).find("This record is marked as deleted"), std::string::npos) << session.screen();
    // Enter closes the message. The form still showed 0003, but the walk had moved on to the
    // deleted 0002, so the next F6 gives 0001.
    press(session, {"Enter", "F6"});
    EXPECT_EQ(shownNumber(session), "0001");
    leave(session);
    quit(session);
    // Browsing past the deleted record and leaving the form have written nothing more to the file.
    EXPECT_EQ(read("RETINP.DB"), one + deleted + three);
}

}  // namespace
}  // namespace e2e
