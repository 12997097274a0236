// The line that says what a save did: on row 25 beside the form, gone at the next key or click,
// which still does what it does, and the row exactly as it was before.
#include "forms/formscreen.h"

#include <string>
#include <vector>

#include "tests/forms/formedit_fixture.h"

namespace forms::testing {
namespace {

class DoneLineTest : public FormEditTest {
protected:
    DoneLineTest() {
        Add(FieldType::Text, 3, 10, 8, "FIRST");
        Add(FieldType::Text, 5, 10, 8, "SECOND");
        // What the backdrop leaves on row 25, and something on the row above it.
        console::PrintAt(std::string(80, '\xB0'), 25, 1, 0x71);
        console::PrintAt("Clients", 25, 20, 0x70);
        console::PrintAt("status line", 24, 30, 0x4E);
        Open();
        before = Cells();
    }
    ~DoneLineTest() override { TakeDownDone(); }

    std::vector<platform::Cell> Cells() const {
        std::vector<platform::Cell> cells;
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) cells.push_back(machine.video.at(row, column));
        return cells;
    }
    // The cells of every row but 25.
    static std::vector<platform::Cell> AboveTheLine(const std::vector<platform::Cell>& cells) {
        return {cells.begin(), cells.end() - 80};
    }

    void Edit() { EditOnce(screen); }

    int32_t recordCount = 0, currentRecord = 1;
    FormScreen screen{"", setup, texts, defs, state, action, recordCount, currentRecord};
    std::vector<platform::Cell> before;
};

TEST_F(DoneLineTest, ShownBesideTheFormAndGoneAtTheNextKeyWhichStillTypes) {
    SayDone("Client added as record 43");
    const std::string line = "Client added as record 43";
    const int left = 1 + (80 - static_cast<int>(line.size())) / 2;
    EXPECT_EQ(Chars(25, left, static_cast<int>(line.size())), line);
    EXPECT_EQ(Chars(25, 1, left - 1), std::string(static_cast<size_t>(left - 1), ' ')) << "the old row is covered whole";
    EXPECT_EQ(Attr(25, 1), 0x1F);
    EXPECT_EQ(AboveTheLine(Cells()), AboveTheLine(before)) << "the form and its fields are untouched";

    Edit();  // no key: the line stays
    EXPECT_EQ(Chars(25, left, static_cast<int>(line.size())), line);

    backend.key(platform::CharKey('x'));
    Edit();
    EXPECT_EQ(Text(1).substr(0, 1), "x");
    EXPECT_EQ(Chars(3, 10, 1), "x");
    std::vector<platform::Cell> now = Cells();
    now[2 * 80 + 9] = before[2 * 80 + 9];  // the one cell the key typed into
    EXPECT_EQ(now, before);
}

TEST_F(DoneLineTest, ClickGoesOnToTheFieldClickedAndTakesTheLineDown) {
    SayDone("Invoice 35 printed to invoices/2027-01-04-0931.pdf");
    backend.click(5, 12);
    Edit();
    if (!backend.scriptDone()) Edit();  // the release
    EXPECT_EQ(state.current, 2);
    EXPECT_EQ(Cells(), before);
}

TEST_F(DoneLineTest, AKeyEndingTheEditCallTakesTheLineDownBeforeTheScreenActsOnIt) {
    SayDone("Client record 7 replaced");
    backend.key(platform::ExtendedKey(scan::kF3));
    Edit();
    EXPECT_EQ(state.key, keys::kF3);
    EXPECT_EQ(Cells(), before);
    // The screen's save after it says so again.
    SaySaved("Client", Saved::Added, 8);
    EXPECT_NE(Chars(25, 1, 80).find("Client added as record 8"), std::string::npos);
}

TEST_F(DoneLineTest, ASecondLineReplacesTheFirstAndTheRowComesBackAsBeforeBoth) {
    SayDone("A much longer first line that covers more of the row than the second");
    SayDone("Short");
    EXPECT_EQ(Chars(25, 1, 80).find("first"), std::string::npos);
    backend.key(platform::ExtendedKey(scan::kF2));
    Edit();
    EXPECT_EQ(Cells(), before);
}

TEST_F(DoneLineTest, AScreenDrawnOverTheLineIsLeftAsItIs) {
    SayDone("Employee added as record 2");
    console::PrintAt(std::string(80, '#'), 25, 1, 0x07);  // say, the main screen drawn again
    backend.key(platform::CharKey('z'));
    Edit();
    EXPECT_EQ(Chars(25, 1, 80), std::string(80, '#'));
}

}  // namespace
}  // namespace forms::testing
