#include "shell/mainloop.h"

#include <new>
#include <string>
#include <vector>

#include "console/input.h"
#include "console/runtime.h"
#include "console/timing.h"
#include "console/video.h"
#include "forms/formedit.h"
#include "forms/formload.h"
#include "forms/formscreen.h"
#include "menus/msgbox.h"
#include "menus/pulldown.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/keyboard.h"
#include "platform/video.h"
#include "shell/errorhandler.h"
#include "shell/mainscreen.h"
#include "shell/menuentries.h"
#include "shell/reportmenus.h"

namespace shell {
namespace {

const std::string kEnter = "\r";
const std::string kF1{'\0', static_cast<char>(platform::scan::kF1)};
constexpr int kHelpWidth = 62;
constexpr int kGoOnAttr = 0x1F;  // white on blue, as the panels of the main screen

// Continue stays in the inner loop, RedrawPanel leaves it so that the company panel is drawn
// again, and Quit ends both loops.
enum class Outcome { Continue, RedrawPanel, Quit };

constexpr std::string_view kGoOn = "  Press any key or click to go on  ";

// One poll: true when a key was pressed or the left button clicked, the click let go of before
// anyone reads the mouse again.
bool KeyOrClick() {
    if (!console::InKey().empty()) return true;
    int status = 0, count = 0, x = 0, y = 0;
    console::MouseGetPresses(1, status, count, x, y);
    if (count == 0) return false;
    for (int buttons = 1; buttons & 1;) {
        console::MouseGetState(x, y, buttons);
        if (buttons & 1) console::WaitTicks(1);
    }
    return true;
}

class MainLoop {
public:
    explicit MainLoop(Taly15& program) : program_(program) {}

    int run() {
        CreateMenuTables(texts_, flags_, help_);
        for (;;) {
            try {
                if (mainScreen() == Outcome::Quit) return quit();
            } catch (const platform::RuntimeError& error) {
                handle(error);
            } catch (const std::bad_alloc&) {
                handle(platform::RuntimeError(platform::kOutOfMemory));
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
        clock_.start();
        for (;;) {
            const int panelFailure = DrawCompanyPanel();
            if (panelFailure != 0 && !panelFailureLogged_) {
                panelFailureLogged_ = true;
                LogError(panelFailure);
            }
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
        menuState_ = menus::action::kReenter;
        // Only Enter (or a click, or letting go of Alt) runs an entry.
        if (menuKey_ == kEnter) return dispatch();
        // Esc (or a click beside the box, or the right button) runs nothing and closes the box:
        // the bar stands on the triple bar, which has none, as the main screen first shows it.
        menuNumber_ = 0;
        itemNumber_ = 0;
        return Outcome::Continue;
    }

    Outcome dispatch() {
        if (const CommandEntry* entry = FindCommandEntry(menuNumber_, itemNumber_)) {
            command(entry->run);
            if (entry->replacesDataFiles) {
                TakeUpDataFiles();
                return Outcome::RedrawPanel;
            }
        } else if (const ScreenEntry* entry = FindScreenEntry(menuNumber_, itemNumber_)) {
            formAction(*entry);
            if (entry->changesCompanyPanel) return Outcome::RedrawPanel;
        } else if (menuNumber_ == 1 && itemNumber_ == 6) {
            return Outcome::Quit;
        } else if (menuNumber_ == 5) {
            reportMenu();
        } else if (menuNumber_ == 0) {
            showHelp();
        }
        return Outcome::Continue;
    }

    // The action runs over the main screen, which is then put back exactly as it was.
    template <typename Action>
    void inFrame(Action action) {
        const auto screen = console::SaveScreen();
        action();
        console::RestoreScreen(screen);
    }

    void command(void (*run)(const std::string&, const menus::ScreenSetup&)) {
        inFrame([&] {
            platform::files().closeAll();
            console::ClearScreen();
            run(program_.libraryName, program_.setup);
        });
    }

    void formAction(const ScreenEntry& entry) {
        inFrame([&] {
            forms::FormScreen screen = formScreen();
            program_.formName = entry.form;
            if (entry.file != RecordFile::None) forms::OpenFormAction(screen, entry.form, entry.file == RecordFile::Dbf);
            entry.screen(screen);
        });
        // The form leaves its own value in the shared action word (1 once a save has started a
        // new record). The bar and its box are back on the screen as they were, so the bar polls
        // on: taken for a fresh set-up, that 1 would save the box it still shows as the screen
        // beneath it, and leave the box painted when another menu opens.
        menuState_ = menus::action::kPoll;
    }

    // After a report menu the bar removes itself and is built afresh on the next turn.
    void reportMenu() {
        bool ran = false;
        inFrame([&] { ran = ReportMenu(itemNumber_, program_.setup); });
        if (!ran) return;
        menuState_ = menus::action::kClose;
        menus::PullDownMenu(texts_, flags_, menuNumber_, itemNumber_, menuKey_, menuState_, program_.setup);
        menuState_ = menus::action::kOpen;
    }

    forms::FormScreen formScreen() {
        return forms::FormScreen{program_.libraryName, program_.setup,       program_.texts,       program_.defs,
                          program_.editState,   menuState_,           program_.recordCount, program_.currentRecord};
    }

    // The help of the highlighted entry until a key or a click; the clock keeps running meanwhile.
    void showHelp() {
        console::Locate(14, 1);
        menus::MessageBox(help_(itemNumber_, menuNumber_), kHelpWidth, program_.setup);
        while (!KeyOrClick()) clock_.tick();
        menus::MessageBox("", kHelpWidth, program_.setup);
    }

    void handle(const platform::RuntimeError& failure) {
        const int code = failure.code();
        try {
            const int unlogged = HandleError(failure, program_.libraryName, program_.setup);
            if (unlogged != 0 && !logFailureSaid_) {
                logFailureSaid_ = true;
                SayErrorNotLogged(unlogged, program_.setup);
            }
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
    bool panelFailureLogged_ = false;  // a company file that cannot be read is logged once a run
    bool logFailureSaid_ = false;      // and an error log that cannot be written is said once
};

}  // namespace

int RunFromOpeningScreen(Taly15& program) {
    forms::SetProgramCommandLine(program.commandLine);
    forms::SetMonochromeSwitch(program.commandLine.find("/B") != std::string::npos ? -1 : 0);
    console::ClearScreen();
    forms::DrawBackdrop();
    console::PrintAt(std::string(kGoOn), 13, 41 - static_cast<int>(kGoOn.size()) / 2, kGoOnAttr);
    while (!KeyOrClick()) {
    }
    return MainLoop(program).run();
}

}  // namespace shell
