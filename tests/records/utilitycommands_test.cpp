#include "records/utilitycommands.h"

#include "datafiles/statuschangefile.h"
#include "platform/files.h"
#include "tests/forms/screen_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace records {
namespace {

namespace scan = platform::scan;

std::vector<shell::testing::TestForm> UtilityForms() {
    auto forms = shell::testing::ShellForms();
    forms.push_back({.name = "FORMSEL", .top = 3, .left = 1, .bottom = 8, .right = 60, .fill = ' ', .attribute = 0x70,
                     .fields = "PLAIN Toggle 4 10 - - - - - - - \"P/ \"\n"
                               "PREQ Toggle 5 10 - - - - - - - \"Q/ \"\n"
                               "PRES Toggle 6 10 - - - - - - - \"S/ \"\n"});
    forms.push_back({.name = "RETNUM", .top = 3, .left = 1, .bottom = 8, .right = 60, .fill = ' ', .attribute = 0x70,
                     .fields = "LASTNUM UpperText 4 10-13 - - - - - - - -\n"});
    forms.push_back({.name = "STATUSCH", .top = 3, .left = 1, .bottom = 9, .right = 60, .fill = ' ', .attribute = 0x70,
                     .fields = "MARK Text 4 2 - - -1 - - - - -\n"
                               "CLIENT UpperText 5 10-13 - - - - - - - -\n"
                               "RETNUM UpperText 6 10-13 - - - - - - - -\n"
                               "STATUS UpperText 7 10 - - - - - - - -\n"
                               "CHANGED Date 8 10-19 - - - - - - - -\n"});
    forms.push_back(shell::testing::Message("NOCLI", shell::testing::kOk, 'c'));
    forms.push_back(shell::testing::Message("NORTN", shell::testing::kOk, 'r'));
    return forms;
}

// A return: mark, number, client, and the status at byte 40.
std::string Return(char mark, const char* number, const char* client, char status) {
    std::string record(113, ' ');
    record[0] = mark;
    record.replace(1, 4, number);
    record.replace(5, 4, client);
    record[40] = status;
    return record;
}

// A time-sheet line: mark, return number at 31, client at 35, status at 91.
std::string Sheet(char mark, const char* number, const char* client, char status) {
    std::string record(131, ' ');
    record[0] = mark;
    record.replace(31, 4, number);
    record.replace(35, 4, client);
    record[91] = status;
    return record;
}

// The status codes table: mark, code, meaning.
std::string StatusCodes(const std::string& codes) {
    std::string table;
    for (const char code : codes) table += std::string(" ") + code + std::string(35, ' ');
    return table;
}

class UtilityCommandsTest : public forms::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Build(UtilityForms());
        Write("STATUS.DB", StatusCodes("ABFZ"));
    }
    void type(const char* text) { chars(text); }
};

TEST_F(UtilityCommandsTest, EachLayoutLetterClearsTheOtherTwoWhenItsFieldIsLeft) {
    type("P\t");
    key(scan::kF3);  // an empty file gets record 1
    type("\t\tS\t");  // S in field 3 clears the P once the cursor leaves it
    esc();
    type("y");
    run("FORMSEL", SetUpFormsScreen);
    EXPECT_EQ(Read("FORMSEL.DB"), "  S");
}

TEST_F(UtilityCommandsTest, ALetterTypedOverAnotherLayoutClearsItAtOnce) {
    Write("FORMSEL.DB", "  S");
    type("P");  // the one-letter field is left as soon as it is typed
    key(scan::kF3);
    esc();
    run("FORMSEL", SetUpFormsScreen);
    EXPECT_EQ(Read("FORMSEL.DB"), "P  ");
}

TEST_F(UtilityCommandsTest, OddLayoutBytesAreKeptWhenNothingIsTyped) {
    Write("FORMSEL.DB", std::string("X\0Q", 3));
    esc();
    run("FORMSEL", SetUpFormsScreen);
    EXPECT_EQ(Read("FORMSEL.DB"), std::string("X\0Q", 3));
}

TEST_F(UtilityCommandsTest, TheNextReturnNumberIsWrittenPaddedToFourCharacters) {
    // A missing counter shows 0000; the number typed replaces it.
    type("a7");
    key(scan::kDel);
    key(scan::kDel);
    type("\t");
    key(scan::kF3);
    esc();  // saved: no question
    run("RETNUM", NextReturnNumberScreen);
    EXPECT_EQ(Read("RETNUM.DB"), "A7  ");
    EXPECT_NE(platform::HeadlessBackend::ScreenText(machine).find("A7"), std::string::npos);
}

TEST_F(UtilityCommandsTest, AStatusChangeReachesEveryLiveReturnAndEveryTimeSheetOfThePair) {
    const std::string returns = Return(' ', "0001", "C001", 'A') + Return(' ', "0001", "C001", 'A') +
                                Return('!', "0001", "C001", 'A') + Return(' ', "0002", "C001", 'A') +
                                Return(' ', "0001", "C002", 'A');
    const std::string sheets = Sheet(' ', "0001", "C001", 'A') + Sheet('!', "0001", "C001", 'A') +
                               Sheet(' ', "0002", "C001", 'A') + Sheet(' ', "0001", "C002", 'A');
    Write("RETINP.DB", returns);
    Write("TIMESH.DB", sheets);
    type("c0010001f");  // each field full: the cursor moves on by itself
    key(scan::kF3);
    esc();
    run("STATUSCH", ChangeStatusScreen);
    EXPECT_EQ(Read("RETINP.DB"), Return(' ', "0001", "C001", 'F') + Return(' ', "0001", "C001", 'F') +
                                     Return('!', "0001", "C001", 'A') + Return(' ', "0002", "C001", 'A') +
                                     Return(' ', "0001", "C002", 'A'));
    EXPECT_EQ(Read("TIMESH.DB"), Sheet(' ', "0001", "C001", 'F') + Sheet('!', "0001", "C001", 'F') +
                                     Sheet(' ', "0002", "C001", 'A') + Sheet(' ', "0001", "C002", 'A'));
    const std::string log = Read("STATUSCH.DB");
    ASSERT_EQ(log.size(), size_t{datafiles::kStatusChangeRecordLength});
    EXPECT_EQ(log.substr(1, 9), "C0010001F");
}

TEST_F(UtilityCommandsTest, LeavingAnUnchangedStatusRewritesTheTimeSheetsButNotTheReturns) {
    Write("RETINP.DB", Return(' ', "0001", "C001", 'A') + Return(' ', "0002", "C001", 'A'));
    Write("TIMESH.DB", Sheet(' ', "0001", "C001", 'A') + Sheet(' ', "0002", "C001", 'A'));
    type("c0010001b");  // return 0001 and its line become B
    key(scan::kUp);
    key(scan::kUp);
    type("0002");       // the other return; the status B is left as it is
    type("\t");
    esc();
    type("n");
    run("STATUSCH", ChangeStatusScreen);
    EXPECT_EQ(Read("RETINP.DB"), Return(' ', "0001", "C001", 'B') + Return(' ', "0002", "C001", 'A'));
    EXPECT_EQ(Read("TIMESH.DB"), Sheet(' ', "0001", "C001", 'B') + Sheet(' ', "0002", "C001", 'B'));
}

TEST_F(UtilityCommandsTest, APieceOfARecordAtTheEndOfAFileIsLeftAlone) {
    const std::string returns = Return(' ', "0001", "C001", 'A') + "0001C001";
    const std::string sheets = Sheet(' ', "0001", "C001", 'A') + "partial";
    Write("RETINP.DB", returns);
    Write("TIMESH.DB", sheets);
    type("c0010001f");
    esc();
    type("n");
    run("STATUSCH", ChangeStatusScreen);
    EXPECT_EQ(Read("RETINP.DB"), Return(' ', "0001", "C001", 'F') + "0001C001");
    EXPECT_EQ(Read("TIMESH.DB"), Sheet(' ', "0001", "C001", 'F') + "partial");
}

// A status the status codes table lacks changes nothing: it is refused, the cursor stays, and the
// returns and time sheets keep theirs; F5 there lists the codes and the one taken is applied.
TEST_F(UtilityCommandsTest, AnUnknownStatusIsRefusedBeforeAnythingChangesAndF5ListsTheCodes) {
    const std::string returns = Return(' ', "0001", "C001", 'A');
    const std::string sheets = Sheet(' ', "0001", "C001", 'A');
    Write("RETINP.DB", returns);
    Write("TIMESH.DB", sheets);
    type("c0010001q");
    esc();            // closes the message only
    esc();
    type("n");
    run("STATUSCH", ChangeStatusScreen);
    EXPECT_EQ(Read("RETINP.DB"), returns);
    EXPECT_EQ(Read("TIMESH.DB"), sheets);
    EXPECT_EQ(backend.bells, 1);

    type("c0010001");
    key(scan::kF5);
    key(scan::kDown);
    key(scan::kDown);
    type("\r");       // F
    esc();
    type("n");
    run("STATUSCH", ChangeStatusScreen);
    EXPECT_EQ(Read("RETINP.DB"), Return(' ', "0001", "C001", 'F'));
    EXPECT_EQ(Read("TIMESH.DB"), Sheet(' ', "0001", "C001", 'F'));
}

TEST_F(UtilityCommandsTest, UnknownClientsAndNumbersAreRefusedAndNothingIsWritten) {
    const std::string returns = Return('!', "0001", "C009", 'A') + Return(' ', "0001", "C001", 'A');
    const std::string sheets = Sheet(' ', "0001", "C009", 'A');
    Write("RETINP.DB", returns);
    Write("TIMESH.DB", sheets);
    type("c009\r");   // only in a deleted return: NOCLI, field emptied
    type("\t0007\r");  // no such number: NORTN
    type("\tz");       // client and number now empty: nothing to change
    esc();
    type("n");
    run("STATUSCH", ChangeStatusScreen);
    EXPECT_EQ(Read("RETINP.DB"), returns);
    EXPECT_EQ(Read("TIMESH.DB"), sheets);
    EXPECT_EQ(texts.at(2).value.find_first_not_of(' '), std::string::npos);
}

}  // namespace
}  // namespace records
