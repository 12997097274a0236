#pragma once
// FORMEDIT: the form edit loop. Each call handles at most one key or mouse press on the loaded
// form and returns; the screen that owns the form looks at FormEditState after every call.
#include <cstdint>
#include <string>

#include "formmodel/form.h"
#include "menus/screensetup.h"
#include "platform/keyboard.h"

namespace forms {

// FormEditState::key: a typed character, or minus the scan code of an extended key.
namespace keys {
constexpr int16_t Extended(uint8_t scan) { return static_cast<int16_t>(-scan); }
constexpr int16_t kBackspace = platform::ascii::kBackspace, kTab = platform::ascii::kTab;
constexpr int16_t kEnter = platform::ascii::kEnter, kEsc = platform::ascii::kEsc;
constexpr int16_t kShiftTab = Extended(platform::scan::kShiftTab);
constexpr int16_t kF1 = Extended(platform::scan::kF1), kF2 = Extended(platform::scan::kF2);
constexpr int16_t kF3 = Extended(platform::scan::kF3), kF4 = Extended(platform::scan::kF4);
constexpr int16_t kF5 = Extended(platform::scan::kF5), kF6 = Extended(platform::scan::kF6);
constexpr int16_t kF7 = Extended(platform::scan::kF7), kF8 = Extended(platform::scan::kF8);
constexpr int16_t kF9 = Extended(platform::scan::kF9), kF10 = Extended(platform::scan::kF10);
constexpr int16_t kHome = Extended(platform::scan::kHome), kUp = Extended(platform::scan::kUp);
constexpr int16_t kPgUp = Extended(platform::scan::kPgUp), kLeft = Extended(platform::scan::kLeft);
constexpr int16_t kRight = Extended(platform::scan::kRight), kEnd = Extended(platform::scan::kEnd);
constexpr int16_t kDown = Extended(platform::scan::kDown), kPgDn = Extended(platform::scan::kPgDn);
constexpr int16_t kIns = Extended(platform::scan::kIns), kDel = Extended(platform::scan::kDel);
constexpr int16_t kCtrlEnd = Extended(platform::scan::kCtrlEnd), kCtrlHome = Extended(platform::scan::kCtrlHome);
}  // namespace keys

// The action word handed to EditForm.
constexpr int16_t kFormStart = 1;     // 0 or 1: set the form up (again); also set by a page move
constexpr int16_t kFormReenter = 2;   // take up the current field afresh after the screen's own work
constexpr int16_t kFormContinue = 3;  // what EditForm leaves in the word while it runs

// Before the first call the screen loads the form and its record texts, sets base, current
// and insertMode, and the action word to 1. Keys the loop does not handle itself (Esc, F2-F10
// and other control keys) end the call with the current field stored and stay in `key`; Alt
// with a letter or a digit stays in `key` with the field left as it was.
void EditForm(FieldTextTable& texts, FieldDefTable& defs, FormEditState& state, const menus::ScreenSetup& setup,
              int16_t& action);

// A form edited in the middle of another's editing (a message, a question): while it lives,
// the words of the interrupted form are kept aside; it takes them back when its screen calls
// EditForm again after this ends.
class NestedForm {
public:
    NestedForm();
    ~NestedForm();
    NestedForm(const NestedForm&) = delete;
    NestedForm& operator=(const NestedForm&) = delete;
};

// The application's choice lists for Choice fields (empty unless set: such fields are then
// passed over).
void SetChoiceTable(ChoiceTable choices);

// -1 when the command line asked for the monochrome scheme: message windows are then drawn
// black on grey even on a colour display.
void SetMonochromeSwitch(int16_t flag);

// On (the built-in way): typing into a field's last position moves on to the next field, as Tab
// does. Off: the cursor stays on the last position until the user leaves the field.
void SetAutoSkip(bool on);

// A message about the field that has the cursor, for a screen that refuses what was typed: the
// edit loop shows it in its message window when its next call takes the field up, and closes it
// as it closes help.
void ShowFieldMessage(const std::string& text);
// The text of the field the edit loop entered last, as it was when the cursor came onto it: what
// a screen that refuses what was typed there puts back.
const std::string& EnteredText();

}  // namespace forms
