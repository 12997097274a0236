// The work-code screen in a real terminal over the installation's form library: the eight codes
// stepped through from 8 down and round again, and one description changed with F4, with
// WORKCO.DB checked byte by byte.
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using WorkCodes = ProgramTest;

std::string Code(int j, const std::string& description) {
    return " 0" + std::to_string(j) + (description + std::string(23, ' ')).substr(0, 23);
}

std::string EightCodes() {
    const char* const descriptions[] = {"Individual Returns", "Business Returns", "Bookkeeping", "Payroll Reports",
                                        "Tax Planning", "Consultation", "IRS Correspondence", "Clerical Work"};
    std::string file;
    for (int j = 1; j <= 8; ++j) file += Code(j, descriptions[j - 1]);
    return file;
}

TEST_F(WorkCodes, SteppedBackRoundTheEightAndOneDescriptionRewrittenByMouse) {
    write("WORKCO.DB", EightCodes());
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    press(session, {"Right", "Right", "Down", "Down", "Down", "Down", "Enter"});  // Default Information / Work Codes File
    ASSERT_TRUE(session.waitFor("═ Work Codes ═")) << session.screen();
    const auto shows = [&](int j, const std::string& description) {
        const std::string screen = settled(session);
        EXPECT_NE(row(screen, 10).find("Work code     0" + std::to_string(j)), std::string::npos) << j << "\n" << screen;
        EXPECT_NE(row(screen, 12).find("Description   " + description), std::string::npos) << j << "\n" << screen;
    };
    shows(8, "Clerical Work");
    for (const auto& [j, description] : std::vector<std::pair<int, std::string>>{
             {7, "IRS Correspondence"}, {6, "Consultation"}, {5, "Tax Planning"}, {4, "Payroll Reports"},
             {3, "Bookkeeping"}, {2, "Business Returns"}, {1, "Individual Returns"}, {8, "Clerical Work"}}) {
        press(session, {"F6"});
        shows(j, description);
    }
    EXPECT_EQ(read("WORKCO.DB"), EightCodes());  // stepping writes nothing

    for (int i = 0; i < 5; ++i) {
        click(session, 15, 40);  // F6 Back: 7, 6, 5, 4, 3
        std::this_thread::sleep_for(150ms);
    }
    shows(3, "Bookkeeping");
    click(session, 12, 24);  // the description
    std::this_thread::sleep_for(100ms);
    type(session, "Monthly Bookkeeping");
    click(session, 15, 30);  // F4 Update
    std::this_thread::sleep_for(300ms);
    std::string expected = EightCodes();
    expected.replace(2 * 26, 26, Code(3, "Monthly Bookkeeping"));
    EXPECT_EQ(read("WORKCO.DB"), expected);

    click(session, 15, 50);  // Esc Done: the record still counts as changed
    ASSERT_TRUE(session.waitFor("Save them now?")) << session.screen();
    press(session, {"n"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(read("WORKCO.DB"), expected);
    quit(session);
}

}  // namespace
}  // namespace e2e
