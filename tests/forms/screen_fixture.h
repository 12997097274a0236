#pragma once
// A record screen run headless on a small library: the working set the shell's action frame
// would hand it, and keys scripted ahead as a person would type them.
#include <string_view>

#include "console/video.h"
#include "forms/formscreen.h"
#include "menus/screensetup.h"
#include "platform/keyboard.h"
#include "tests/forms/library_fixture.h"

namespace forms::testing {

class ScreenTest : public LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        menus::FillScreenSetup(setup, true);
        setup.mousePresent = -1;
        backend.idleLimit = 50;
    }

    // Opens the form over its record file as the action frame does, then runs the screen on the
    // keys scripted so far; the script must end by leaving the screen.
    template <typename Screen>
    void run(const char* form, Screen screenFunction) {
        FormScreen screen{"TALY15.QSL", setup, texts, defs, state, action, recordCount, currentRecord};
        OpenFormAction(screen, form, false);
        screenFunction(screen);
    }

    void key(uint8_t scanCode) { backend.key(platform::ExtendedKey(scanCode)); }
    void chars(std::string_view text) {
        for (const char c : text) backend.key(platform::CharKey(static_cast<uint8_t>(c)));
    }
    void tab() { chars("\t"); }
    void esc() { chars("\x1b"); }
    // A message answered with one of its buttons; the button's flash passes before the next key.
    void answer(char button) {
        chars(std::string(1, button));
        backend.pause(400);
    }

    menus::ScreenSetup setup{};
    FieldTextTable texts;
    FieldDefTable defs;
    FormEditState state{};
    int16_t action = 1;
    int32_t recordCount = 0, currentRecord = 0;
};

}  // namespace forms::testing
