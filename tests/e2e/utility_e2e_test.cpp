// The housekeeping entries in a real terminal: the invoice layout, the next return number and a
// change of status, with the files checked byte by byte.
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using Utility = ProgramTest;

// Offsets count from 0: the mark in byte 0, the number in 1 to 4, the client in 5 to 8, the status
// in 40. Number and client must be exactly four characters, since replace would otherwise change
// the record's length and shift the status.
std::string Return(char mark, const char* number, const char* client, char status) {
    std::string record(113, ' ');
    record[0] = mark;
    record.replace(1, 4, number);
    record.replace(5, 4, client);
    record[40] = status;
    return record;
}

// The same four values at the time sheet's own offsets: number and client side by side from 31,
// the status in 91, and blanks in the rest of the 131 bytes.
std::string Sheet(char mark, const char* number, const char* client, char status) {
    std::string record(131, ' ');
    record[0] = mark;
    record.replace(31, 4, number);
    record.replace(35, 4, client);
    record[91] = status;
    return record;
}

// FORMSEL.DB is compared whole after each save: three bytes, a place each for P, Q and S, blank
// where the letter is not set. Setting Q must also blank the S saved before, so "  S" becomes " Q
// ".
TEST_F(Utility, LayoutLettersExcludeEachOther) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Right", "Up", "Up", "Enter"});  // File Maintance / Set Up Forms
    ASSERT_TRUE(session.waitFor("Invoice Form")) << session.screen();
    type(session, "P");
    press(session, {"F3"});
    // That the keys were read does not mean the file is written, so the save gets a moment before
    // the bytes are compared.
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(read("FORMSEL.DB"), "P  ");
    press(session, {"Down", "Down", "S", "F3"});  // F3 put the cursor back on P; S clears it
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(read("FORMSEL.DB"), "  S");
    press(session, {"Down", "Q", "Escape"});  // Q with S set: the S goes; Esc offers the save
    ASSERT_TRUE(session.waitFor("Save them now?")) << session.screen();
    press(session, {"y"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(read("FORMSEL.DB"), " Q ");
    quit(session);
}

// Two returns share number 0001 and client C001, and both must change. Return 0002 of the same
// client, with its time sheet, shows that the number is matched as well as the client.
TEST_F(Utility, AStatusChangeOverTwoReturnsAndTheirTimeSheets) {
    write("RETINP.DB", Return(' ', "0001", "C001", 'A') + Return(' ', "0001", "C001", 'A') +
                           Return(' ', "0002", "C001", 'A') + Return('!', "0003", "C009", 'A'));
    write("TIMESH.DB", Sheet(' ', "0001", "C001", 'A') + Sheet('!', "0001", "C001", 'A') +
                           Sheet(' ', "0001", "C001", 'A') + Sheet(' ', "0002", "C001", 'A'));
    std::filesystem::copy_file(kLibraryDir.parent_path() / "installation/data/STATUS.DB", data_ / "STATUS.DB");
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    // Up from the first entry comes round to the last, so two Ups reach the last but one.
    press(session, {"Right", "Right", "Right", "Right", "Up", "Up", "Enter"});  // Enter / Change Status
    ASSERT_TRUE(session.waitFor("Change Return Status")) << session.screen();
    type(session, "c009");  // only in a deleted return
    ASSERT_TRUE(session.waitFor("Client Not Found")) << session.screen();
    press(session, {"Enter"});
    std::this_thread::sleep_for(200ms);
    // Client, number and status typed in one run, 4 + 4 + 1 characters; the lower-case letters are
    // expected in the files as capitals.
    type(session, "c0010001f");
    press(session, {"F3"});
    std::this_thread::sleep_for(300ms);
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(read("RETINP.DB"), Return(' ', "0001", "C001", 'F') + Return(' ', "0001", "C001", 'F') +
                                     Return(' ', "0002", "C001", 'A') + Return('!', "0003", "C009", 'A'));
    // The sheet marked '!' takes the new status too and keeps its mark, whereas a return marked
    // '!' was not found by its client above.
    EXPECT_EQ(read("TIMESH.DB"), Sheet(' ', "0001", "C001", 'F') + Sheet('!', "0001", "C001", 'F') +
                                     Sheet(' ', "0001", "C001", 'F') + Sheet(' ', "0002", "C001", 'A'));
    // Byte 0 is left out of the comparison; the nine after it are client, number and status, the
    // client first, unlike in the return's record.
    EXPECT_EQ(read("STATUSCH.DB").substr(1, 9), "C0010001F");
    quit(session);
}

TEST_F(Utility, TheNextReturnNumberIsSet) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Right", "Right", "Right", "Right", "Up", "Enter"});  // Enter / Next Return Number
    ASSERT_TRUE(session.waitFor("Next Return Number")) << session.screen();
    ASSERT_TRUE(session.waitFor("0000")) << session.screen();
    type(session, "0041");
    press(session, {"F3", "Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    // The whole file is the four digits, with no mark or line end.
    EXPECT_EQ(read("RETNUM.DB"), "0041");
    quit(session);
}

}  // namespace
}  // namespace e2e
