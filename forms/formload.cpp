#include "forms/formload.h"

#include "console/input.h"
#include "console/runtime.h"
#include "console/timing.h"
#include "console/video.h"
#include "forms/formedit.h"
#include "forms/formlib.h"
#include "forms/scrnlib.h"

namespace forms {
namespace {

std::string& CommandLineStore() {
    static std::string line;
    return line;
}

constexpr int kMonochromeControllerPort = 0xB4;  // low byte of the CRT controller port 3B4h

}  // namespace

void SetProgramCommandLine(std::string_view upperCased) { CommandLineStore() = upperCased; }
const std::string& ProgramCommandLine() { return CommandLineStore(); }

int FormColourMode() {
    const bool monochrome = console::PeekByte(0x40, 0x63) == kMonochromeControllerPort ||
                            ProgramCommandLine().find("/B") != std::string::npos;
    return monochrome ? 3 : 0;
}

void LoadForm(const std::string& libraryFile, const std::string& formName, FieldTextTable& valueTable,
              FieldDefTable& fieldTable) {
    int option = kShadow;
    int error = 0;
    ShowFormScreen(libraryFile, formName, FormColourMode(), option, error);
    LoadFormTables(libraryFile, formName, fieldTable, valueTable, error);
}

int16_t AnsweringField(const FieldDefTable& defs, int key) {
    if (key >= 'a' && key <= 'z') key -= 32;
    for (size_t k = 1; k < defs.size(); ++k)
        if (defs[k].extra() == key) return static_cast<int16_t>(k);
    return 0;
}

int16_t AskForm(const std::string& libraryFile, const std::string& formName, const menus::ScreenSetup& setup) {
    const auto screen = console::SaveScreen();
    FieldTextTable texts;
    FieldDefTable defs;
    LoadForm(libraryFile, formName, texts, defs);
    const int last = static_cast<int>(defs.size()) - 1;
    // Without a field nothing could ever answer; waiting would hang the program.
    int16_t answer = 0;
    if (last >= 1) {
        FormEditState state{};
        int16_t action = 1;
        while (answer == 0) {
            EditForm(texts, defs, state, setup, action);
            if (state.key != 0) answer = AnsweringField(defs, state.key);
        }
    }
    console::RestoreScreen(screen);
    return answer;
}

void PlayWarning() { console::Play("MBL6403AFA"); }

}  // namespace forms
