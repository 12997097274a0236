/*
 * Takes the user from the opening backdrop through the menu bar to Quit. The main screen is drawn
 * once, then turn() is repeated: the pull-down menu updates the position, key and state held in
 * MainLoop, the clock is ticked, and a chosen entry is dispatched by its menu and item number.
 * Entries run inside a saved copy of the screen, which is put back when they return. A runtime
 * error unwinds to run(), goes to the error handler, and the main screen is built again from its
 * first step.
 */
#include "shell/mainloop.h"

#include <new>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "forms/formedit.h"
#include "menus/msgbox.h"
#include "menus/pulldown.h"
#include "platform/command.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/video.h"
#include "shell/codetables.h"
#include "shell/errorhandler.h"
#include "shell/formload.h"
#include "shell/mainscreen.h"

namespace shell {
namespace {

const std::string kEnter = "\r";
// The length must be given: the text begins with a NUL, and a string built from the pointer alone
// would be empty.
const std::string kF1 = std::string("\0;", 2);  // scan code 59
constexpr int kHelpWidth = 62;

// Continue stays in the inner loop, RedrawPanel leaves it so that the company panel is drawn
// again, and Quit ends both loops.
enum class Outcome { Continue, RedrawPanel, Quit };

void WaitForKey() {
    while (console::InKey().empty()) {
    }
}

class MainLoop {
public:
    explicit MainLoop(Taly15& program) : program_(program) {}

    int run() {
        // Done once and ahead of the loop: after an error only the texts are filled again, while
        // flags and help keep what they hold.
        CreateMenuTables(texts_, flags_, help_);
        for (;;) {
            try {
                if (mainScreen() == Outcome::Quit) return quit();
            } catch (const platform::RuntimeError& error) {
                handle(error.code());
            } catch (const std::bad_alloc&) {
                handle(platform::kOutOfMemory);
            } catch (const platform::ReturnToMainScreen&) {
                platform::files().closeAll();
            }
        }
    }

private:
    // Steps from the re-entry point on: the menu texts, the pointer, the screen and the loop.
    Outcome mainScreen() {
        FillMenuTexts(texts_);
        SetUpMousePointer();
        DrawMainScreen();
        menuState_ = menus::action::kOpen;
        // DrawMainScreen() has just printed the time, so the first second is counted from here.
        clock_.start();
        for (;;) {
            DrawCompanyPanel();
            Outcome outcome;
            do outcome = turn();
            while (outcome == Outcome::Continue);
            if (outcome == Outcome::Quit) return outcome;
        }
    }

    Outcome turn() {
        menus::PullDownMenu(texts_, flags_, menuNumber_, itemNumber_, menuKey_, menuState_, program_.setup);
        clock_.tick();
        if (menuKey_ == kF1) showHelp();
        if (menuState_ != menus::action::kChosen) return Outcome::Continue;
        // Esc leaves the bar as it is: only Enter (or a click, or letting go of Alt) runs an entry.
        menuState_ = menus::action::kReenter;
        return menuKey_ == kEnter ? dispatch() : Outcome::Continue;
    }

    Outcome dispatch() {
        // Item numbers stay below 10, so each pair has its own value: menu 2, item 3 gives 23.
        // Pairs without a case fall to the default.
        switch (menuNumber_ * 10 + itemNumber_) {
        case 11: command([] { platform::RunProgram("BUA", {}); }); break;
        case 12: command([] { platform::RunProgram("REA", {}); }); break;
        case 13:
            command([] {
                console::PrintAt("Type EXIT to Return to Program.", 25, 1, 2);
                platform::Shell("");
            });
            break;
        case 14: command([] { platform::RunProgram("TALY15-2", {}); }); break;
        case 16: return Outcome::Quit;
        case 21:
            formAction("COMPINF", true, [](FormScreen& screen) { CompanyInformation(screen); });
            // The form may have changed the record the panel shows, so the panel is read again.
            return Outcome::RedrawPanel;
        case 22: codeTable("INVTERM", 37); break;
        case 23: codeTable("STATUS", 37); break;
        case 24: codeTable("RETTYPE", 18); break;
        case 51: case 52: case 53: case 54: reportMenu(); break;
        default:
            if (menuNumber_ == 0) showHelp();
            break;
        }
        return Outcome::Continue;
    }

    template <typename Action>
    void inFrame(Action action) {
        // 25 rows of 80 columns are 2000 cells, one fewer than the buffer holds. When action()
        // throws, the restore is skipped; run() then has the main screen drawn again.
        std::vector<platform::Cell> screen(2001);
        console::SaveArea(1, 1, 25, 80, screen);
        action();
        console::RestoreArea(1, 1, 25, 80, screen);
    }

    // The commands of "File Maintance" run with every file closed on a cleared screen.
    template <typename Run>
    void command(Run run) {
        inFrame([&] {
            platform::files().closeAll();
            console::ClearScreen();
            run();
        });
    }

    template <typename Screen>
    void formAction(const char* formName, bool dbf, Screen screenLoop) {
        inFrame([&] {
            FormScreen screen = formScreen();
            program_.formName = formName;
            OpenFormAction(screen, formName, dbf);
            screenLoop(screen);
        });
    }

    void codeTable(const char* name, int recordLength) {
        formAction(name, false, [&](FormScreen& screen) { CodeTable(screen, name, recordLength); });
    }

    // The report menus come with the report program; the bar is built afresh after one, as
    // it is after every report menu.
    void reportMenu() {
        inFrame([] {});
        menuState_ = menus::action::kClose;
        menus::PullDownMenu(texts_, flags_, menuNumber_, itemNumber_, menuKey_, menuState_, program_.setup);
        menuState_ = menus::action::kOpen;
    }

    FormScreen formScreen() {
        return FormScreen{program_.libraryName, program_.setup,       program_.texts,       program_.defs,
                          program_.editState,   menuState_,           program_.recordCount, program_.currentRecord};
    }

    // The help of the highlighted entry; the clock keeps running while it waits.
    void showHelp() {
        console::Locate(14, 1);
        menus::MessageBox(help_(itemNumber_, menuNumber_), kHelpWidth, program_.setup);
        while (console::InKey().empty()) clock_.tick();
        menus::MessageBox("", kHelpWidth, program_.setup);
    }

    // When HandleError returns, run() goes on to the main screen. An error raised inside it
    // becomes HandlerFailed with the first code and the second cause; as it is thrown from within
    // a catch clause of run(), the clauses beside that one do not catch it and it leaves the loop.
    void handle(int code) {
        try {
            HandleError(code, program_.libraryName, program_.setup);
        } catch (const platform::RuntimeError& error) {
            throw HandlerFailed(code, "error " + std::to_string(error.code()));
        } catch (const std::bad_alloc&) {
            throw HandlerFailed(code, "out of memory");
        }
    }

    int quit() {
        console::ClearScreen();
        platform::files().closeAll();
        console::Locate(1, 1);
        console::PrintAtCursor("Verdimo", 7);
        return 0;
    }

    Taly15& program_;
    menus::MenuTable texts_;
    menus::MenuItemFlags flags_;
    menus::MenuHelp help_;
    int16_t menuNumber_ = 0;
    int16_t itemNumber_ = 0;
    std::string menuKey_;
    int16_t menuState_ = menus::action::kOpen;
    Clock clock_;
};

}  // namespace

int RunFromOpeningScreen(Taly15& program) {
    SetProgramCommandLine(program.commandLine);
    // The command line is already in upper case, so /b counts too. The text is searched as a
    // whole, so a /B inside a longer argument also matches, as in WantsColour().
    forms::SetMonochromeSwitch(program.commandLine.find("/B") != std::string::npos ? -1 : 0);
    console::ClearScreen();
    DrawBackdrop();
    WaitForKey();
    return MainLoop(program).run();
}

}  // namespace shell
