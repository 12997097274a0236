#pragma once
// Forms brought from the library into a working set, and message forms asked as questions.
#include <cstdint>
#include <string>
#include <string_view>

#include "formmodel/form.h"
#include "menus/screensetup.h"

namespace forms {

// The upper-cased command line; "/B" anywhere in it draws every form for a monochrome display.
void SetProgramCommandLine(std::string_view upperCased);
const std::string& ProgramCommandLine();

// 3 (monochrome) on a monochrome display controller or with "/B", else 0.
int FormColourMode();

// Draws the form and loads its fields: the tables are re-created with the form's field count.
void LoadForm(const std::string& libraryFile, const std::string& formName, FieldTextTable& valueTable,
              FieldDefTable& fieldTable);

// The field that answers the key: the first whose extra word is the key, a lower-case letter
// taken as its capital; 0 when no field does.
int16_t AnsweringField(const FieldDefTable& defs, int key);

// Shows the message form and waits for a key that one of its fields answers to (a lower-case
// letter counts as its capital); returns that field's number. The screen is put back exactly.
// A form with no field at all cannot be answered and returns 0 at once.
int16_t AskForm(const std::string& libraryFile, const std::string& formName, const menus::ScreenSetup& setup);

// The warning tune played before most error messages, in the background.
void PlayWarning();

}  // namespace forms
