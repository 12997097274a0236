/*
 * Supplies the forms, the recording backend and the base fixture that the shell's tests share. A
 * test builds the library first, either with BuildShellLibrary or by extending the list from
 * ShellForms and passing it to Build, then queues its input and calls the shell. Afterwards it
 * reads the final screen through the fixture, or earlier screens from the frames that
 * ObservedBackend collected.
 */
#pragma once
// A headless machine over a scratch data directory that holds a small library with the forms
// the shell names: the three background forms, the company and code-table forms and the
// message forms.
#include <string>
#include <vector>

#include "console/video.h"
#include "platform/headless.h"
#include "platform/keyboard.h"
#include "tests/forms/library_fixture.h"

namespace shell::testing {

using forms::testing::TestForm;

// A message form: its text fills the window, and each answer is a button with its key.
inline TestForm Message(const char* name, const char* buttons, char fill) {
    // The window is the same for all messages, so the fill letter is what tells them apart on the
    // screen. The buttons passed in have to be on row 11, between the window's top and bottom
    // rows.
    return {.name = name, .top = 10, .left = 20, .bottom = 12, .right = 60, .fill = fill, .attribute = 0x4F,
            .fields = buttons};
}

// The backdrop every form screen is drawn over.
inline TestForm Backdrop() {
    // It covers all 25 rows of 80 columns, so a dot in a screen check means that no other form
    // lies over that cell.
    return {.name = "OPENING", .top = 1, .left = 1, .bottom = 25, .right = 80, .fill = '.', .attribute = 0x17};
}

// Each line gives a button's name, type, row and columns, and further on its key as a character
// code: 89 is Y and 78 is N.
inline const char* const kYesNo = "YES Button 11 25-29 - - - 89 - - - -\nNO Button 11 40-43 - - - 78 - - - -\n";
// Code 13 is Enter.
inline const char* const kOk = "OK Button 11 38-41 - - - 13 - - - -\n";

// Returns a new list on each call, so a test can add forms without affecting others. Field rows
// and columns are screen positions within the form's window: CITY on row 6, columns 10-29, has
// room for 20 characters. The three code-table forms differ in width, with a CODE of two
// characters in RETTYPE and one in the others. REBSTOP has two buttons on the same cells, one for
// Enter and one for Esc (27).
inline std::vector<TestForm> ShellForms() {
    std::vector<TestForm> forms = {
        Backdrop(),
        {.name = "COPYRIGH", .top = 2, .left = 2, .bottom = 3, .right = 30, .fill = 'c', .attribute = 0x1E},
        {.name = "COMP", .top = 20, .left = 60, .bottom = 21, .right = 79, .fill = 'p', .attribute = 0x2F},
        {.name = "COMPINF", .top = 3, .left = 1, .bottom = 12, .right = 80, .fill = ' ', .attribute = 0x70,
         .fields = "NAME Text 4 10-39 - - - - - - - -\n"
                   "STREET Text 5 10-39 - - - - - - - -\n"
                   "CITY Text 6 10-29 - - - - - - - -\n"
                   "STATE UpperText 7 10-11 - - - - - - - -\n"
                   "ZIP NumericText 8 10-14 - - - - - - - -\n"
                   "PHONE NumericText 9 10-23 - - - - - - - -\n"
                   "FAX NumericText 10 10-23 - - - - - - - -\n"},
        {.name = "INVTERM", .top = 3, .left = 1, .bottom = 8, .right = 60, .fill = ' ', .attribute = 0x70,
         .fields = "MARK Text 4 2 - - -1 - - - - -\n"
                   "CODE UpperText 5 2 - - - - - - - -\n"
                   "TERMS Text 6 2-36 - - - - - - - -\n"},
        {.name = "STATUS", .top = 3, .left = 1, .bottom = 8, .right = 60, .fill = ' ', .attribute = 0x70,
         .fields = "MARK Text 4 2 - - -1 - - - - -\n"
                   "CODE UpperText 5 2 - - - - - - - -\n"
                   "TEXT Text 6 2-36 - - - - - - - -\n"},
        {.name = "RETTYPE", .top = 3, .left = 1, .bottom = 8, .right = 60, .fill = ' ', .attribute = 0x70,
         .fields = "MARK Text 4 2 - - -1 - - - - -\n"
                   "CODE UpperText 5 2-3 - - - - - - - -\n"
                   "TEXT Text 6 2-16 - - - - - - - -\n"},
        Message("SAVENOW", kYesNo, 's'),
        Message("DELETE", kYesNo, 'd'),
        Message("NOREC", kOk, 'n'),
        Message("DELETED", kOk, 'x'),
        Message("REBSTOP", "OK Button 11 38-41 - - - 13 - - - -\nESC Button 11 38-41 - - -1 27 - - - -\n", 'r'),
    };
    // These share one fill letter, so a row of 'e' shows that an error message is up but not which
    // one. A test that needs another code has to add its form before building.
    for (const char* code : {"EC07", "EC11", "EC14", "EC25", "EC27", "EC53", "EC61", "EC62", "EC63", "EC67", "EC75", "EC99"})
        forms.push_back(Message(code, kOk, 'e'));
    forms.push_back(Message("PRNFULL", kOk, 'f'));
    return forms;
}

// Keeps the screen as it was just before each scripted event arrived.
class ObservedBackend : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    // The copy is taken before the base class handles input, and is kept when that call reports an
    // arrival. A wait that times out adds no frame, so frames.back() is the screen the last
    // arrival found.
    bool pumpInput(platform::Machine& machine, int timeoutMs) override {
        std::vector<platform::Cell> before(machine.video.cells().begin(), machine.video.cells().end());
        const bool arrived = HeadlessBackend::pumpInput(machine, timeoutMs);
        if (arrived) frames.push_back(std::move(before));
        return arrived;
    }
    // Frames pile up for as long as the backend lives, oldest first, so a test that runs several
    // cases on one backend clears them in between.
    std::vector<std::vector<platform::Cell>> frames;
};

// Row r (1-based) of a frame as text, CP437 as stored.
inline std::string FrameRow(const std::vector<platform::Cell>& frame, int r) {
    // Attributes are dropped. Row 2 starts at index 80; a row outside the frame makes at() throw
    // instead of giving wrong text.
    std::string text;
    for (int c = 0; c < 80; ++c) text += static_cast<char>(platform::CellChar(frame.at(static_cast<size_t>((r - 1) * 80 + c))));
    return text;
}

// The library is not built on its own: a test calls BuildShellLibrary or Build before it runs
// shell code that needs a form.
class ShellTest : public forms::testing::LibraryTest {
protected:
    void BuildShellLibrary() { Build(ShellForms()); }

    std::string row(int r) const { return platform::HeadlessBackend::RowText(machine, r); }
    std::string screen() const { return platform::HeadlessBackend::ScreenText(machine); }
    // Returns a copy, so a screen taken before a call can be compared with the one after it.
    std::vector<platform::Cell> cells() const {
        return {machine.video.cells().begin(), machine.video.cells().end()};
    }
    // Adds the keys to the backend's script in the order given, so this comes before the call that
    // is to read them.
    void keys(std::initializer_list<platform::BiosKey> sequence) {
        for (const auto& k : sequence) backend.key(k);
    }
};

}  // namespace shell::testing
