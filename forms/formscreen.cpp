/*
 * Runs the record side of a form screen: opening it, editing, saving, starting a new record and
 * reporting what was done on the bottom row. OpenFormAction must come first, since it loads the
 * tables and opens the record file that the other steps use. A save goes through a ChangeSet; if
 * the record was changed meanwhile, the stored version is shown instead of being overwritten.
 * FormScreen carries the record number, count and dirty mark between calls, while the report line
 * is a single object shared by all screens.
 */
#include "forms/formscreen.h"

#include <array>

#include "console/input.h"
#include "console/video.h"
#include "formmodel/fieldconvert.h"
#include "forms/formedit.h"
#include "forms/formload.h"
#include "forms/scrndisp.h"
#include "forms/scrnlib.h"
#include "forms/taly15io.h"
#include "platform/files.h"

namespace forms {
namespace {

constexpr int kDoneRow = 25, kDoneAttr = 0x1F;  // white on blue, as the program's panels

// The line SayDone put up: the row beneath it, and the line itself, which tells whether
// anything has been drawn over it since.
struct DoneLine {
    bool up = false;
    std::array<platform::Cell, 80> under{}, shown{};
};
DoneLine done;

void SaveDoneRow(std::array<platform::Cell, 80>& cells) { console::SaveArea(kDoneRow, 1, kDoneRow, 80, cells); }

}  // namespace

void SayDone(std::string_view text) {
    // An older line must go first, or it would be saved as the row beneath the new one.
    TakeDownDone();
    std::string line(text.substr(0, done.shown.size()));
    // Centres the text: 20 characters get 30 blanks before them. The cut to 80 above keeps this
    // subtraction from going below zero.
    line.insert(0, (done.shown.size() - line.size()) / 2, ' ');
    line.resize(done.shown.size(), ' ');
    SaveDoneRow(done.under);
    console::PrintAt(line, kDoneRow, 1, kDoneAttr);
    // Read back from the screen, so that TakeDownDone compares cells in the form the screen itself
    // returns them.
    SaveDoneRow(done.shown);
    done.up = true;
}

void SaySaved(std::string_view what, Saved how, int32_t record) {
    const std::string number = std::to_string(record);
    std::string text(what);
    switch (how) {
        case Saved::Added: text += " added as record " + number; break;
        case Saved::Replaced: text += " record " + number + " replaced"; break;
        case Saved::Deleted: text += " record " + number + " deleted"; break;
    }
    SayDone(text);
}

void TakeDownDone() {
    if (!done.up) return;
    done.up = false;
    std::array<platform::Cell, 80> now{};
    SaveDoneRow(now);
    // The old row returns only if the line is still there untouched; anything drawn over it since
    // is left alone.
    if (now == done.shown) console::RestoreArea(kDoneRow, 1, kDoneRow, 80, done.under);
}

void DoneGoesAtKey() {
    if (!done.up) return;
    int x = 0, y = 0, buttons = 0;
    console::MouseGetState(x, y, buttons);
    if (console::KeyWaiting() || (buttons & 1) != 0) TakeDownDone();
}

void ShowBackgroundForm(const char* name) {
    int option = kShadow;
    int error = 0;
    ShowFormScreen(std::string(kBackgroundLibrary), name, 0, option, error);
}

void DrawBackdrop() { ShowBackgroundForm("OPENING"); }

void OpenFormAction(FormScreen& screen, const std::string& formName, bool dbf) {
    ForgetBroughtUp();
    DrawBackdrop();
    LoadForm(screen.libraryFile, formName, screen.texts, screen.defs);
    if (dbf) OpenRecordFileDbf(formName, screen.texts, screen.defs);
    else OpenRecordFile(formName, screen.texts, screen.defs);
    screen.recordCount = RecordCount(screen.defs);
    // A fresh state before StartNewRecord, so that a dirty mark from the previous form does not
    // bring up the save question.
    screen.state = FormEditState{};
    StartNewRecord(screen);
}

void EditOnce(FormScreen& screen) {
    DoneGoesAtKey();
    EditForm(screen.texts, screen.defs, screen.state, screen.setup, screen.action);
    // A key or a click that came in during the call.
    if (screen.state.key != 0 || screen.state.mouseDown != 0) TakeDownDone();
}

int16_t AskAndResume(FormScreen& screen, const std::string& formName) {
    const int16_t answer = AskForm(screen.libraryFile, formName, screen.setup);
    // AskForm works on its own tables and state, so the form under the question is unchanged and
    // the next EditOnce can take it up again.
    screen.action = kFormReenter;
    return answer;
}

void FinishScreen(FormScreen& screen) {
    screen.state.current = 1;
    screen.state.recordDirty = 0;
    platform::files().closeAll();
}

bool WriteCurrentRecord(FormScreen& screen, ChangeSet& save) {
    const int32_t count = RecordCount(screen.defs);  // under the save's lock
    // A number above the old count means a new record, which moves behind those added meanwhile:
    // with 10 known, record 11 becomes 12 if the file now holds 11. A number noted as brought up
    // keeps its place, so the commit can detect a clash there.
    if (screen.currentRecord > screen.recordCount && !WasBroughtUp(screen.defs[0].dataFile(), screen.currentRecord))
        screen.currentRecord = count + 1;
    // Only after the test above, which needs the count as this screen last knew it.
    screen.recordCount = count;
    PutRecord(save, screen.currentRecord, screen.texts, screen.defs);
    try {
        save.commit();
    } catch (const ChangedMeanwhile&) {
        ShowChangedRecord(screen, screen.currentRecord);
        return false;
    }
    // The count grows only once the commit has succeeded.
    if (screen.currentRecord > screen.recordCount) screen.recordCount = screen.currentRecord;
    screen.state.recordDirty = 0;
    return true;
}

bool WriteCurrentRecord(FormScreen& screen) {
    ChangeSet save;
    return WriteCurrentRecord(screen, save);
}

// Replaces what was typed with the stored record, then tells the user.
void ShowChangedRecord(FormScreen& screen, int32_t record) {
    // The record as it stands goes onto the form before the message says it did.
    ReadRecord(record, screen.texts, screen.defs);
    const int last = LastFieldIndex(screen.defs);
    LoadFieldsFromRecord(1, last, screen.texts, screen.defs);
    ShowFields(1, last, screen.texts, screen.defs);
    PlayWarning();
    AskAndResume(screen, "CHANGED");
    screen.state.recordDirty = 0;
    // Must follow AskAndResume, which sets the action to kFormReenter.
    screen.action = kFormStart;
}

int32_t SaveRecord(FormScreen& screen) {
    if (!WriteCurrentRecord(screen)) return 0;
    // Kept now because StartNewRecord moves currentRecord on. A return of 0 means nothing was
    // saved.
    const int32_t record = screen.currentRecord;
    StartNewRecord(screen);
    return record;
}

void StartNewRecord(FormScreen& screen) {
    // Only Yes (1) saves; after No or Esc the entries are dropped.
    if (screen.state.recordDirty != 0 && AskForm(screen.libraryFile, "SAVENOW", screen.setup) == 1)
        WriteCurrentRecord(screen);
    // Only the values are cleared; help texts and formulas belong to the form and stay.
    for (auto& text : screen.texts) text.value.clear();
    // Follows the possible save, which can raise the count: after saving record 12 as the last,
    // the new one is 13.
    screen.currentRecord = screen.recordCount + 1;
    screen.state.current = 1;
    screen.action = 1;
}

void ShowFirstRecord(FormScreen& screen, int lastField) {
    screen.currentRecord = 1;
    if (screen.recordCount < 1) {
        // With this note, WriteCurrentRecord keeps number 1 instead of moving the record to the
        // end.
        NoteBroughtUp(screen.defs[0].dataFile(), 1, {});  // another clerk's first record is a change
        return;
    }
    ReadRecord(1, screen.texts, screen.defs);
    LoadFieldsFromRecord(1, lastField, screen.texts, screen.defs);
    ShowFields(1, lastField, screen.texts, screen.defs);
}

}  // namespace forms
