/*
 * Drives the work-code screen with keys queued in advance, then compares what the form shows and
 * what WORKCO.DB holds. Each test writes the file first, queues its keys and its answers to the
 * message forms in the order the screen will want them, and only then calls run. Code and
 * EightCodes build both the starting files and the expected ones.
 */
#include "records/workcodes.h"

#include "platform/errors.h"
#include "tests/forms/screen_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace records {
namespace {

namespace scan = platform::scan;
using shell::testing::Message;

std::vector<forms::testing::TestForm> WorkCodeForms() {
    return {
        shell::testing::Backdrop(),
        {.name = "WORKCO", .top = 8, .left = 10, .bottom = 14, .right = 60, .fill = ' ', .attribute = 0x1F,
         .fields = "MARK Text 9 59 - - -1 - - - - -\n"
                   "CODE UpperText 10 24-25 - - - - - - - -\n"
                   "TEXT Text 12 24-46 - - - - - - - -\n"},
        Message("SAVENOW", shell::testing::kYesNo, 's'),
        Message("DELETED", shell::testing::kOk, 'x'),
    };
}

// One record takes 26 bytes: the mark, a code of two characters and the text padded to 23.
// "Courier" gets 16 blanks. The text must not be longer than 23 bytes, since the unsigned
// difference would wrap round.
std::string Code(char mark, const std::string& code, std::string text) {
    return std::string(1, mark) + code + text.append(23 - text.size(), ' ');
}

std::string EightCodes() {
    std::string file;
    for (int j = 1; j <= 8; ++j) file += Code(' ', "0" + std::to_string(j), "work " + std::to_string(j));
    return file;
}

class WorkCodeScreenTest : public forms::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Build(WorkCodeForms());
    }
    std::string shown() const { return texts.at(2).value + "|" + texts.at(3).value; }
};

TEST_F(WorkCodeScreenTest, OpeningShowsRecordEightAndF6StepsBackRoundToEightAgain) {
    Write("WORKCO.DB", EightCodes());
    // Opening shows 08; seven presses count down to 01 and the eighth comes round to 08 again.
    for (const auto& [presses, code] : std::vector<std::pair<int, std::string>>{{0, "08"}, {1, "07"}, {7, "01"}, {8, "08"}}) {
        for (int i = 0; i < presses; ++i) key(scan::kF6);
        esc();
        run("WORKCO", [&](forms::FormScreen& screen) { WorkCodeScreen(screen); });
        EXPECT_EQ(texts.at(2).value, code) << presses << " presses";
    }
    EXPECT_EQ(Read("WORKCO.DB"), EightCodes());  // browsing writes nothing
}

TEST_F(WorkCodeScreenTest, F4RewritesOnlyTheRecordShown) {
    Write("WORKCO.DB", EightCodes());
    for (int i = 0; i < 5; ++i) key(scan::kF6);  // 8 at opening, then 7, 6, 5, 4, 3
    tab();
    chars("Courier");
    key(scan::kDel);
    key(scan::kF4);
    esc();
    answer('n');  // F4 leaves the record marked changed
    run("WORKCO", [&](forms::FormScreen& screen) { WorkCodeScreen(screen); });
    std::string expected = EightCodes();
    // Record 3 starts at byte 2 * 26 = 52; the seven others must stay byte for byte.
    expected.replace(2 * 26, 26, Code(' ', "03", "Courier"));
    EXPECT_EQ(Read("WORKCO.DB"), expected);
}

TEST_F(WorkCodeScreenTest, ADeletedCodeIsPassedOverWithAWarning) {
    std::string file = EightCodes();
    file[7 * 26] = '!';  // record 8
    Write("WORKCO.DB", file);
    answer('\r');        // DELETED at opening
    key(scan::kF6);      // record 7
    esc();
    run("WORKCO", [&](forms::FormScreen& screen) { WorkCodeScreen(screen); });
    EXPECT_EQ(texts.at(2).value, "07");
    EXPECT_GE(backend.bells, 1);
}

TEST_F(WorkCodeScreenTest, AShortFileShowsMissingCodesEmptyAndF4LengthensIt) {
    // Three records, 78 bytes, are left, so code 08 lies beyond the end of the file.
    Write("WORKCO.DB", EightCodes().substr(0, 3 * 26));
    // No Tab is queued after 08: its two characters fill the CODE field, and what follows lands in
    // TEXT.
    chars("08");
    chars("Review");
    key(scan::kF4);
    esc();
    answer('n');
    run("WORKCO", [&](forms::FormScreen& screen) { WorkCodeScreen(screen); });
    const std::string file = Read("WORKCO.DB");
    ASSERT_EQ(file.size(), size_t{8 * 26});
    EXPECT_EQ(file.substr(7 * 26), Code(' ', "08", "Review"));
}

TEST_F(WorkCodeScreenTest, SavingBeforeAnyCodeWasShownIsABadRecordNumber) {
    std::string file = EightCodes();
    file[7 * 26] = '!';
    Write("WORKCO.DB", file);
    answer('\r');  // DELETED: nothing is on the form
    chars("01");
    esc();
    answer('y');
    try {
        run("WORKCO", [&](forms::FormScreen& screen) { WorkCodeScreen(screen); });
        // FAIL leaves the test at once, so the file is compared only after the error was thrown.
        FAIL() << "no error";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.code(), 63);
    }
    EXPECT_EQ(Read("WORKCO.DB"), file);
}

}  // namespace
}  // namespace records
