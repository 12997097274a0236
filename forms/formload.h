#pragma once
// Forms brought from the library into a working set, and message forms asked as questions.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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
// A form the library cannot show (missing, damaged, without fields) is said in the message box
// instead, with its built-in text: a question answers 1, 2 or 3 to Y, N or Esc, a message 1; a
// form of no known text is named and answers 0.
int16_t AskForm(const std::string& libraryFile, const std::string& formName, const menus::ScreenSetup& setup);

// The warning tune played before most error messages, in the background.
void PlayWarning();

// The message forms of the system, with what each says when the library cannot show it.
struct MessageForm {
    std::string_view name;
    bool question;  // fields Yes (1), No (2), Esc (3); a message has OK (1)
    std::string_view text;
};
std::span<const MessageForm> MessageForms();

// A text in the message box of the menus, for when the library cannot show a form; waits for a
// key or a click and returns the key ("" for a click). The screen is put back.
std::string ShowBuiltInMessage(const std::string& text, const menus::ScreenSetup& setup);

// The library checked as far as the given screens (drawn from the screen library) and the
// message forms (which need fields to be answered) go: a line for each library file that lacks
// forms or holds damaged ones, naming them; none when all is well.
std::vector<std::string> CheckFormLibrary(const std::string& libraryFile, std::span<const std::string_view> screens);

}  // namespace forms
