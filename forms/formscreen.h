#pragma once
// The kit of a record screen: its working set (the loaded form, the bound record file and where
// it stands), the steps every screen shares (open, edit once, ask, save, new record, finish),
// and the backdrop the screens are drawn over.
#include <cstdint>
#include <string>
#include <string_view>

#include "formmodel/form.h"
#include "forms/changeset.h"
#include "menus/screensetup.h"

namespace forms {

// The library the background forms are drawn from.
inline constexpr std::string_view kBackgroundLibrary = "TALY15";

// One of the background forms, drawn in colour.
void ShowBackgroundForm(const char* name);
// The backdrop every form screen is drawn over.
void DrawBackdrop();

// After a save, a print or a rebuild: one line saying what was done, on row 25, which no form
// covers. It goes at the next key or click, which then acts as ever, and leaves the row as it
// was; a screen drawn over the line meanwhile is left as it is. A second line replaces the first.
void SayDone(std::string_view text);
// A record screen's save said so: "Client added as record 43", "Client record 43 replaced",
// "Client record 43 deleted".
enum class Saved { Added, Replaced, Deleted };
void SaySaved(std::string_view what, Saved how, int32_t record);
// Before a loop reads input: the line taken down when a key waits or the left button is held
// (nothing new is read, so input arrives as it would without the line).
void DoneGoesAtKey();
// The line taken down now, when it is up.
void TakeDownDone();

// A form screen's working set: the loaded form, its bound record file and where it stands.
struct FormScreen {
    std::string libraryFile;
    const menus::ScreenSetup& setup;
    FieldTextTable& texts;
    FieldDefTable& defs;
    FormEditState& state;
    int16_t& action;  // the edit loop's action word
    int32_t& recordCount;
    int32_t& currentRecord;

    // Field k's text, as the form shows it.
    std::string& text(int field) const { return texts.at(static_cast<size_t>(field)).value; }
};

// The start of a form action: the backdrop, the form loaded and shown, its record file (base
// name + ".DB", or ".DBF" for dbf) opened and counted, a new empty record on a fresh edit state.
void OpenFormAction(FormScreen& screen, const std::string& formName, bool dbf);

// One call of the edit loop; the key it ended on is in screen.state.key. The line SayDone put up
// goes at the call's key or click.
void EditOnce(FormScreen& screen);
// The message form asked; after it the edit loop takes up its field again.
int16_t AskAndResume(FormScreen& screen, const std::string& formName);
// The end of a screen: the cursor back on field 1, nothing unsaved, every file closed.
void FinishScreen(FormScreen& screen);

// The record buffer as the current record, with its notes, committed together with what `save`
// holds already (the rest of the save, which stands or falls with the record); the count grows
// to cover it and recordDirty is cleared. A new record (past the count the screen knew) goes
// after the records other clerks added meanwhile, and currentRecord says where (a record brought
// up as not there yet keeps its number). A record that
// another clerk changed since the form brought it up is not written: the message CHANGED, and
// the form shows the record as it now stands (ShowChangedRecord). False then.
bool WriteCurrentRecord(FormScreen& screen, ChangeSet& save);
// The same on its own.
bool WriteCurrentRecord(FormScreen& screen);
// What a save refused for ChangedMeanwhile shows: the warning, CHANGED, and record n as it now
// stands on the form, brought up afresh, nothing unsaved.
void ShowChangedRecord(FormScreen& screen, int32_t record);
// The usual save: the current record written, then a new record with the cursor on field 1. The
// record written; 0, the form showing the record as it stands, when another clerk changed it
// meanwhile.
int32_t SaveRecord(FormScreen& screen);
// A new record: unsaved changes offered for saving ("SAVENOW"), every field text emptied, the
// current record count + 1, the cursor on field 1 and the edit loop told to set the form up again.
void StartNewRecord(FormScreen& screen);
// Record 1 as the current record, its fields 1..lastField loaded and shown, for the screens of
// a file of one record. A file without a whole record keeps the blank fields: reading past its
// end would give NUL bytes that saving would write back.
void ShowFirstRecord(FormScreen& screen, int lastField);

}  // namespace forms
