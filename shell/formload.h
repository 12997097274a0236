#pragma once
// Forms brought from the library into a working set, message forms asked as questions, and the
// record conventions every form screen of the shell follows.
#include <cstdint>
#include <string>
#include <string_view>

#include "forms/model/formmodel.h"
#include "menus/screensetup.h"

namespace shell {

// The upper-cased command line; "/B" anywhere in it draws every form for a monochrome display.
void SetProgramCommandLine(std::string_view upperCased);
const std::string& ProgramCommandLine();

// 3 (monochrome) on a monochrome display controller or with "/B", else 0.
int FormColourMode();

// Draws the form and loads its fields: the tables are re-created with the form's field count.
void LoadForm(const std::string& libraryFile, const std::string& formName, forms::FieldTextTable& valueTable,
              forms::FieldDefTable& fieldTable);

// Shows the message form and waits for a key that one of its fields answers to (a lower-case
// letter counts as its capital); returns that field's number. The screen is put back exactly.
// A form with no field at all cannot be answered and returns 0 at once.
int16_t AskForm(const std::string& libraryFile, const std::string& formName, const menus::ScreenSetup& setup);

// The warning tune played before most error messages, in the background.
void PlayWarning();

// A form screen's working set: the loaded form, its bound record file and where it stands.
struct FormScreen {
    std::string libraryFile;
    const menus::ScreenSetup& setup;
    forms::FieldTextTable& texts;
    forms::FieldDefTable& defs;
    forms::FormEditState& state;
    int16_t& action;  // the edit loop's action word
    int32_t& recordCount;
    int32_t& currentRecord;
};

// The start of a form action: the backdrop, the form loaded and shown, its record file (base
// name + ".DB", or ".DBF" for dbf) opened and counted, a new empty record on a fresh edit state.
void OpenFormAction(FormScreen& screen, const std::string& formName, bool dbf);

// Writes the record buffer as the current record (the count grows to cover it) and clears
// recordDirty.
void WriteCurrentRecord(FormScreen& screen);
// The shell's save: the current record written, then a new record with the cursor on field 1.
void SaveRecord(FormScreen& screen);
// A new record: unsaved changes offered for saving ("SAVENOW"), every field text emptied, the
// current record count + 1, the cursor on field 1 and the edit loop told to set the form up again.
void StartNewRecord(FormScreen& screen);

}  // namespace shell
