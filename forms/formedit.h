#pragma once
// FORMEDIT: the form edit loop. Each call handles at most one key or mouse press on the loaded
// form and returns; the screen that owns the form looks at FormEditState after every call.
#include <cstdint>

#include "forms/model/formmodel.h"
#include "menus/screensetup.h"

namespace forms {

// The action word handed to EditForm.
constexpr int16_t kFormStart = 1;     // 0 or 1: set the form up (again); also set by a page move
constexpr int16_t kFormReenter = 2;   // take up the current field afresh after the screen's own work
constexpr int16_t kFormContinue = 3;  // what EditForm leaves in the word while it runs

// Before the first call the screen loads the form and its record texts, sets base, current
// and insertMode, and the action word to 1. Keys the loop does not handle itself (Esc, F2-F10,
// Alt and other control keys) end the call with the current field stored and stay in `key`.
void EditForm(FieldTextTable& texts, FieldDefTable& defs, FormEditState& state, const menus::ScreenSetup& setup,
              int16_t& action);

// The application's choice lists for Choice fields (empty unless set: such fields are then
// passed over).
void SetChoiceTable(ChoiceTable choices);

// -1 when the command line asked for the monochrome scheme: message windows are then drawn
// black on grey even on a colour display.
void SetMonochromeSwitch(int16_t flag);

}  // namespace forms
