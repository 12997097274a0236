// Every data file malformed the same way at once (cut short, empty, NULs, random bytes, huge, a
// directory, a FIFO, a link to a device, a link loop): the program starts, every screen of the
// code tables and of the practice records opens and gives the main screen back, whatever it had
// to report, and Quit ends the program. One program start per kind of damage.
#include <sys/stat.h>
#include <unistd.h>

#include <random>

#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

const char* const kDataFiles[] = {
    "COMPINF.DBF", "INVTERM.DB", "STATUS.DB",  "RETTYPE.DB",  "FORMSEL.DB", "RETNUM.DB",   "STATUSCH.DB",
    "CLIENT.DB",   "CLIENT.NDX", "CLIENT.NOT", "RETINP.DB",   "RETINP.NDX", "RETINP.NOT",  "TIMESH.DB",
    "TIMESH.NDX",  "INVINP.DB",  "EMPLOY.DB",  "EMPLOY.NDX",  "WORKCO.DB",  "ERCODE.DBF",  "TALY15.INI",
};

enum class Damage { CutShort, Empty, Nuls, Random, Huge, Directory, Fifo, Device, LinkLoop };

struct Case {
    const char* name;
    Damage damage;
};

class MalformedFiles : public ProgramTest, public ::testing::WithParamInterface<Case> {
protected:
    void damage(const fs::path& file, Damage kind) {
        std::mt19937 random(static_cast<unsigned>(file.string().size()));
        switch (kind) {
            case Damage::CutShort: write(file, std::string(7, 'A')); break;  // no whole record of any file
            case Damage::Empty: write(file, ""); break;
            case Damage::Nuls: write(file, std::string(4096, '\0')); break;
            case Damage::Random: {
                std::string bytes(4096, '\0');
                for (char& c : bytes) c = static_cast<char>(random());
                write(file, bytes);
                break;
            }
            case Damage::Huge:  // sparse: 16 MB of NULs that take no room on the disk
                write(file, "");
                ASSERT_EQ(truncate(file.c_str(), 16 << 20), 0);
                break;
            case Damage::Directory: ASSERT_TRUE(fs::create_directory(file)); break;
            case Damage::Fifo: ASSERT_EQ(mkfifo(file.c_str(), 0600), 0); break;
            case Damage::Device: fs::create_symlink("/dev/zero", file); break;
            case Damage::LinkLoop: fs::create_symlink(file.filename(), file); break;
        }
    }
    static void write(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    }

    static bool waiting(const std::string& screen) {
        return screen.find("Press a key") != std::string::npos || screen.find("ERCODE") != std::string::npos ||
               screen.find(" OK ") != std::string::npos;
    }
    // The main screen, its menu bar open or not, with nothing over it.
    static bool atMainScreen(const std::string& screen) {
        return screen.find("File Maintance") != std::string::npos && screen.find("Company ═") != std::string::npos &&
               !waiting(screen);
    }
    // Leaves whatever the screen shows (a form, a message, a question) until the main screen is back.
    static bool backToMain(Tmux& session) {
        for (int i = 0; i < 12; ++i) {
            const std::string screen = settled(session);
            if (atMainScreen(screen)) return true;
            if (screen.find("Save them now") != std::string::npos) press(session, {"N"});
            else if (waiting(screen)) press(session, {"Enter"});
            else press(session, {"Escape"});
        }
        return atMainScreen(settled(session));
    }
    // An entry chosen with the mouse: its menu title, then the entry.
    static void choose(Tmux& session, int titleColumn, int item) {
        click(session, 1, titleColumn);
        std::this_thread::sleep_for(150ms);
        click(session, 2 + item, titleColumn + 3);
    }
};

TEST_P(MalformedFiles, TheProgramStaysUsableAndEndsWithQuit) {
    for (const char* name : kDataFiles) damage(data_ / name, GetParam().damage);
    Tmux session(TALY15_PATH, data_.string());
    // Past the start-up notices (a settings file that cannot be read) and the opening screen.
    for (int i = 0; i < 6 && session.screen().find("File Maintance") == std::string::npos; ++i) {
        const std::string screen = settled(session);
        if (screen.find("Press a key") != std::string::npos || screen.find("Verdimo") != std::string::npos)
            press(session, {"x"});
    }
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    ASSERT_TRUE(backToMain(session)) << session.screen();
    struct Entry {
        int title, item;
    };
    // Default Information: company, terms, status, return types, work codes; Enter: employees,
    // clients, returns, time sheets.
    const Entry entries[] = {{21, 1}, {21, 2}, {21, 3}, {21, 4}, {21, 5}, {52, 1}, {52, 2}, {52, 3}, {52, 4}};
    for (const Entry& entry : entries) {
        SCOPED_TRACE("menu at column " + std::to_string(entry.title) + ", item " + std::to_string(entry.item));
        choose(session, entry.title, entry.item);
        std::this_thread::sleep_for(300ms);
        ASSERT_TRUE(backToMain(session)) << session.screen();
    }
    quit(session);
}

INSTANTIATE_TEST_SUITE_P(EveryDataFile, MalformedFiles,
                         ::testing::Values(Case{"CutShort", Damage::CutShort}, Case{"Empty", Damage::Empty},
                                           Case{"Nuls", Damage::Nuls}, Case{"Random", Damage::Random},
                                           Case{"Huge", Damage::Huge}, Case{"Directory", Damage::Directory},
                                           Case{"Fifo", Damage::Fifo}, Case{"Device", Damage::Device},
                                           Case{"LinkLoop", Damage::LinkLoop}),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
