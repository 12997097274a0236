// The employee screen in a real terminal over the installation's form library: an employee with
// three rates saved, found by name, renamed and saved in place; an unknown work code; a new
// employee after one was found, by mouse alone. EMPLOY.DB and EMPLOY.NDX are checked byte by byte.
#include <bit>
#include <cstring>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr size_t kRecord = 374;

std::string WorkCodeFile() {
    const char* const descriptions[] = {"Individual Returns", "Business Returns", "Bookkeeping", "Payroll Reports",
                                        "Tax Planning", "Consultation", "IRS Correspondence", "Clerical Work"};
    std::string file;
    for (int j = 1; j <= 8; ++j) file += " 0" + std::to_string(j) + (descriptions[j - 1] + std::string(23, ' ')).substr(0, 23);
    return file;
}

struct Slot {
    int number;
    double rate;
    std::string code, description;
};

class Employees : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        if (IsSkipped()) return;
        write("TALY15.INI", "sound = off\n");
        write("WORKCO.DB", WorkCodeFile());
    }

    static void open(Tmux& session) {
        press(session, {"Right", "Right", "Right", "Right", "Enter"});  // Enter / Employees
        ASSERT_TRUE(session.waitFor("═ Employees ═")) << session.screen();
        std::this_thread::sleep_for(200ms);
    }
    static void answer(Tmux& session, const char* message, const char* key) {
        ASSERT_TRUE(session.waitFor(message)) << session.screen();
        press(session, {key});
        std::this_thread::sleep_for(250ms);
    }
    static void tabs(Tmux& session, int n) { press(session, std::vector<std::string>(static_cast<size_t>(n), "Tab")); }

    // An employee record as the EMPLOY form stores one with only these fields typed.
    static std::string Record(const std::string& id, const std::string& name, const std::vector<Slot>& slots = {}) {
        std::string record(kRecord, ' ');
        for (const size_t date : {5, 90, 92}) record.replace(date, 2, "\x01\x80");  // blank
        record.replace(1, id.size(), id);
        record.replace(7, name.size(), name);
        for (size_t at = 94; at < kRecord; at += 35) record.replace(at, 8, "\xe2\xff\xff\xff\xff\xff\xef\xff");
        for (const Slot& slot : slots) {
            const size_t at = 94 + 35 * static_cast<size_t>(slot.number - 1);
            const uint64_t bits = std::bit_cast<uint64_t>(slot.rate);
            for (size_t i = 0; i < 8; ++i) record[at + i] = static_cast<char>((bits >> (8 * i)) & 0xFF);
            record.replace(at + 8, slot.description.size(), slot.description);
            record.replace(at + 33, slot.code.size(), slot.code);
        }
        return record;
    }
    static std::string Entry(char record, const std::string& id, const std::string& name) {
        return std::string{record, 0, 0, 0} + (id + "    ").substr(0, 4) + (name + std::string(26, ' ')).substr(0, 26);
    }
};

TEST_F(Employees, RatesSavedFoundByNameRenamedAndSavedInPlaceAndAnUnknownWorkCodeRefused) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    press(session, {"F5"});
    answer(session, "There are no employees to choose from yet.", "Enter");

    // The identifier, the date hired left empty, the name; then rate and code of slots 1, 3, 8.
    // A code typed full moves the cursor on, and leaving it fills in the slot's description.
    type(session, "J1");
    tabs(session, 2);
    type(session, "Jones, Mary");
    tabs(session, 8);
    type(session, "45.50");
    tabs(session, 2);
    type(session, "01");
    tabs(session, 3);
    type(session, "60");
    tabs(session, 2);
    type(session, "03");
    tabs(session, 12);
    type(session, "12.25");
    tabs(session, 2);
    type(session, "08");
    ASSERT_TRUE(session.waitFor("Clerical Work")) << session.screen();
    const std::string typed = settled(session);
    EXPECT_NE(row(typed, 11).find("1          $45.50    Individual Returns         01"), std::string::npos) << typed;
    EXPECT_NE(row(typed, 13).find("3          $60.00    Bookkeeping                03"), std::string::npos) << typed;
    press(session, {"F3"});
    std::this_thread::sleep_for(300ms);
    const std::vector<Slot> rates = {
        {1, 45.5, "01", "Individual Returns"}, {3, 60, "03", "Bookkeeping"}, {8, 12.25, "08", "Clerical Work"}};
    EXPECT_EQ(read("EMPLOY.DB"), Record("J1", "Jones, Mary", rates));
    EXPECT_EQ(read("EMPLOY.NDX"), Entry(1, "J1", "Jones, Mary"));

    type(session, "B1");
    tabs(session, 2);
    type(session, "Baker, Bob");
    press(session, {"F3"});
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(read("EMPLOY.NDX"), Entry(2, "B1", "Baker, Bob") + Entry(1, "J1", "Jones, Mary"));

    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    const std::string list = session.screen();
    EXPECT_NE(row(list, 13).find("Baker, Bob"), std::string::npos) << list;
    EXPECT_NE(row(list, 14).find("Jones, Mary"), std::string::npos) << list;
    press(session, {"Down", "Enter"});
    ASSERT_TRUE(session.waitFor("$12.25")) << session.screen();
    const std::string found = settled(session);
    EXPECT_NE(row(found, 4).find("Employee ID    J1"), std::string::npos) << found;
    EXPECT_NE(row(found, 18).find("8          $12.25    Clerical Work              08"), std::string::npos) << found;

    // Slot 5 given a work code the file does not hold: refused, the code set to a blank, and the
    // message says what the slot may hold.
    tabs(session, 2);
    type(session, "Aaron, Mary");
    tabs(session, 22);
    type(session, "09");
    ASSERT_TRUE(session.waitFor("Slot 5's work code \"09\" is not one of the work codes.")) << session.screen();
    EXPECT_NE(session.screen().find("hold 05, or stay blank. F5 lists the work codes."), std::string::npos)
        << session.screen();
    EXPECT_NE(row(session.screen(), 15).find("5                                             "), std::string::npos)
        << session.screen();

    press(session, {"F3"});
    std::this_thread::sleep_for(300ms);
    std::string renamed = Record("J1", "Aaron, Mary", rates);
    renamed.replace(94 + 35 * 4 + 33, 2, "  ");
    EXPECT_EQ(read("EMPLOY.DB"), renamed + Record("B1", "Baker, Bob"));  // in place: nothing appended
    EXPECT_EQ(read("EMPLOY.NDX"), Entry(1, "J1", "Aaron, Mary") + Entry(2, "B1", "Baker, Bob"));
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

TEST_F(Employees, ANewEmployeeAfterOneWasFoundIsAppendedByMouseAlone) {
    const std::string able = Record("A1", "Able, Ann", {{2, 30, "02", "Business Returns"}});
    write("EMPLOY.DB", able);
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    open(session);
    click(session, 20, 44);  // F5 Find
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    session.click(13, 25);
    std::this_thread::sleep_for(50ms);
    session.click(13, 25);  // a double click chooses
    ASSERT_TRUE(session.waitFor("$30.00")) << session.screen();
    click(session, 20, 15);  // F2 New
    ASSERT_TRUE(session.waitFor("Employee ID         ")) << session.screen();
    click(session, 4, 19);
    std::this_thread::sleep_for(100ms);
    type(session, "N1");
    click(session, 5, 19);
    std::this_thread::sleep_for(100ms);
    type(session, "Newman, Ned");
    click(session, 14, 12);  // slot 4's rate
    std::this_thread::sleep_for(100ms);
    type(session, "75");
    click(session, 14, 53);  // slot 4's code
    std::this_thread::sleep_for(100ms);
    type(session, "04");
    ASSERT_TRUE(session.waitFor("Payroll Reports")) << session.screen();
    click(session, 20, 23);  // F3 Save
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(read("EMPLOY.DB"), able + Record("N1", "Newman, Ned", {{4, 75, "04", "Payroll Reports"}}));
    EXPECT_EQ(read("EMPLOY.NDX"), Entry(1, "A1", "Able, Ann") + Entry(2, "N1", "Newman, Ned"));
    click(session, 20, 64);  // Esc Done
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    quit(session);
}

}  // namespace
}  // namespace e2e
