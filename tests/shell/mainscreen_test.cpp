#include "shell/mainscreen.h"

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <filesystem>
#include <functional>
#include <utility>
#include <vector>

#include "console/runtime.h"
#include "platform/files.h"
#include "tests/shell/shell_fixture.h"

namespace shell {
namespace {

using testing::ShellTest;

TEST(MenuTables, HoldTheEntriesOfEveryMenu) {
    menus::MenuTable texts;
    menus::MenuItemFlags flags;
    menus::MenuHelp help;
    CreateMenuTables(texts, flags, help);
    // The first index is the item and the second the menu, with item 0 holding the title.
    // CreateMenuTables sets the sizes and the title of menu 0; the other texts stay empty until
    // FillMenuTexts runs.
    EXPECT_EQ(texts.lastItem(), 7);
    EXPECT_EQ(flags.lastItem(), 6);
    EXPECT_EQ(help.lastMenu(), 5);
    EXPECT_EQ(texts(0, 0), "\xF0");
    EXPECT_EQ(texts(0, 1), "");
    FillMenuTexts(texts);
    EXPECT_EQ(texts(0, 1), "File Maintance");
    EXPECT_EQ(texts(6, 1), "Quit Program........");
    EXPECT_EQ(texts(1, 2), "Company Information.....");
    EXPECT_EQ(texts(3, 3), "");
    EXPECT_EQ(texts(6, 4), "Next Return Number");
    EXPECT_EQ(texts(4, 5), "Invoice.........");
    EXPECT_EQ(texts(7, 4), "");
}

// F1 has something to say for every menu and every entry, in at most two lines of the help box.
TEST(MenuTables, EveryMenuAndEntryHasAShortHelpText) {
    menus::MenuTable texts;
    menus::MenuItemFlags flags;
    menus::MenuHelp help;
    CreateMenuTables(texts, flags, help);
    FillMenuTexts(texts);
    for (int menu = 0; menu <= 5; ++menu) {
        for (int item = 0; item <= 7; ++item) {
            SCOPED_TRACE("menu " + std::to_string(menu) + " item " + std::to_string(item));
            const bool entry = !texts(item, menu).empty();
            EXPECT_EQ(!help(item, menu).empty(), entry);
            EXPECT_LE(help(item, menu).size(), 2u * 60) << help(item, menu);
        }
    }
}

class PanelTest : public ShellTest {
protected:
    // Builds a full record of 30 + 30 + 20 + 2 + 5 + 14 + 14 = 115 bytes. Fields have no
    // separators, so a wrong padding count would shift everything after it.
    static std::string Company() {
        std::string record;
        record += std::string("  Acme Tax  ").append(18, ' ');  // 30: name with blanks around it
        record += std::string("12 Main St").append(20, ' ');    // 30
        record += std::string("Springfield").append(9, ' ');    // 20
        record += "IL";
        record += "62701";
        record += std::string("2175550123").append(4, ' ');
        record += std::string("2175550199").append(4, ' ');
        return record;
    }
    // Row r, columns 22..59 of the panel.
    std::string panelRow(int r) const { return row(r).substr(21, 38); }
};

TEST_F(PanelTest, ShowsTheCompanyCentredWithPhoneAndFax) {
    const std::string record = Company();
    ASSERT_EQ(record.size(), 115u);
    Write("COMPINF.DBF", record);
    DrawCompanyPanel();
    // "Acme Tax": 8 long, from column 36.
    EXPECT_EQ(row(10).substr(35, 8), "Acme Tax");
    EXPECT_EQ(row(10).substr(34, 1), " ");
    // "12 Main St": 10 long, from column 35.
    EXPECT_EQ(row(12).substr(34, 10), "12 Main St");
    // "Springfield  IL  62701": 22 long, from column 29.
    EXPECT_EQ(row(14).substr(28, 22), "Springfield  IL  62701");
    // The record holds ten bare digits for each number; the panel adds the brackets and the
    // hyphen.
    EXPECT_EQ(row(16).substr(21, 37), "Phone (217)555-0123 Fax (217)555-0199");
    for (int r : {10, 12, 14, 16})
        for (int c : {22, 40, 57}) EXPECT_EQ(attrAt(r, c), 0x1F) << r << "," << c;
    // The panel must give file number 1 back.
    EXPECT_EQ(platform::files().isOpen(1), false);
}

// Until company information is saved (no record, or one of blanks and NULs only) the panel says
// where to fill it in; a record with anything in it shows what it holds.
TEST_F(PanelTest, WithoutCompanyInformationThePanelSaysWhereToFillItIn) {
    struct Case {
        bool exists;
        std::string bytes;
        std::array<const char*, 4> rows;  // what rows 10 to 16 show, blanks left out
    };
    const std::array<const char*, 4> hint = {"Nocompanyinformationsavedyet.", "Tofillitin,choose",
                                             "DefaultInformation,", "CompanyInformation."};
    const Case cases[] = {
        {false, "", hint},
        {true, "", hint},
        {true, std::string(115, '\0'), hint},
        {true, std::string(115, ' '), hint},
        {true, std::string(300, '\0'), hint},
        {true, "Acme", {"Acme", "", "", "Phone()-Fax()-"}},
        {true, std::string(87, ' ') + "2175550123", {"", "", "", "Phone(217)555-0123Fax()-"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.exists ? std::to_string(c.bytes.size()) + " bytes" : "no file");
        std::filesystem::remove("COMPINF.DBF");
        if (c.exists) Write("COMPINF.DBF", c.bytes);
        fillScreen('#', 0x07);
        DrawCompanyPanel();
        const auto shown = [&](int r) {
            std::string text;
            for (int col = 22; col <= 57; ++col) {
                const uint8_t ch = charAt(r, col);
                if (ch != ' ' && ch != 0) text += static_cast<char>(ch);
            }
            return text;
        };
        for (int i = 0; i < 4; ++i) EXPECT_EQ(shown(10 + 2 * i), c.rows[static_cast<size_t>(i)]);
    }
    // Centred like the company's own lines, in the panel's colours.
    std::filesystem::remove("COMPINF.DBF");
    DrawCompanyPanel();
    EXPECT_EQ(row(10).substr(23, 33), "No company information saved yet.");  // 33 long: from column 24
    EXPECT_EQ(row(16).substr(29, 20), "Company Information.");
    EXPECT_EQ(attrAt(16, 22), 0x1F);
}

// The panel is drawn where the error handler goes back to, so it cannot fail: a company file
// that cannot be opened gives the empty panel and its error code.
TEST_F(PanelTest, ACompanyFileThatCannotBeOpenedGivesTheEmptyPanel) {
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"directory", [] { std::filesystem::create_directory("COMPINF.DBF"); }},
        {"fifo", [] { ASSERT_EQ(mkfifo("COMPINF.DBF", 0600), 0); }},
        {"device", [] { ASSERT_EQ(symlink("/dev/zero", "COMPINF.DBF"), 0); }},
        {"link loop", [] { ASSERT_EQ(symlink("COMPINF.DBF", "COMPINF.DBF"), 0); }},
    };
    for (const auto& [name, make] : cases) {
        SCOPED_TRACE(name);
        std::filesystem::remove_all("COMPINF.DBF");
        make();
        fillScreen('#', 0x07);
        EXPECT_NE(DrawCompanyPanel(), 0);
        EXPECT_EQ(row(10).substr(21, 36), std::string(36, ' '));
        EXPECT_EQ(row(16).substr(21, 36), "Phone (   )   -     Fax (   )   -   ");
        EXPECT_FALSE(platform::files().isOpen(1));
    }
    std::filesystem::remove_all("COMPINF.DBF");
    EXPECT_EQ(DrawCompanyPanel(), 0);
}

TEST_F(PanelTest, ClockRedrawsAtMostOnceASecond) {
    fillScreen(' ', 0x07);
    // The local Clock hides the fixture's fake clock of the same name, which is why time is
    // advanced through this->clock.
    Clock clock;
    DrawTime();
    clock.start();
    EXPECT_EQ(row(24).substr(68, 8), "09:00:00");
    EXPECT_EQ(attrAt(24, 69), 0x4E);
    // Exactly 1000 ms is not enough for a redraw; the 50 ms added next take it past the limit.
    this->clock.advanceMilliseconds(1000);
    clock.tick();
    EXPECT_EQ(row(24).substr(68, 8), "09:00:00");  // not more than a second yet
    this->clock.advanceMilliseconds(50);
    clock.tick();
    EXPECT_EQ(row(24).substr(68, 8), "09:00:01");
    this->clock.advanceMilliseconds(500);
    clock.tick();
    EXPECT_EQ(row(24).substr(68, 8), "09:00:01");
}

TEST_F(PanelTest, ClockGoesOnPastMidnightWithTheNewDate) {
    fillScreen(' ', 0x07);
    this->clock.set({2026, 12, 22, 23, 59, 59, 500});
    Clock clock;
    clock.start();
    // 23:59:59.5 plus 600 ms is 00:00:00.1. Less than a second has passed, yet the tick must
    // redraw, and the date has to change along with the time.
    this->clock.advanceMilliseconds(600);
    clock.tick();
    EXPECT_EQ(row(24).substr(68, 8), "00:00:00");
    EXPECT_EQ(row(24).substr(4, 10), "12-23-2026");
}

}  // namespace
}  // namespace shell
