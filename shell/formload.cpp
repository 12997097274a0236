/*
 * Loads forms from the library, asks message forms as questions, and keeps the record bookkeeping
 * of a FormScreen. OpenFormAction prepares the working set and must run before the save functions,
 * which rely on recordCount, currentRecord and recordDirty agreeing. Saving and starting a new
 * record both go through WriteCurrentRecord, so the count and the dirty flag are updated in one
 * place.
 */
#include "shell/formload.h"

#include <vector>

#include "console/input.h"
#include "console/runtime.h"
#include "console/timing.h"
#include "console/video.h"
#include "forms/formedit.h"
#include "forms/formlib.h"
#include "forms/scrnlib.h"
#include "forms/taly15io.h"
#include "platform/video.h"
#include "shell/mainscreen.h"

namespace shell {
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
    // The BIOS data area holds the CRT controller's port at 40:63; a colour adapter has D4h in
    // this byte.
    const bool monochrome = console::PeekByte(0x40, 0x63) == kMonochromeControllerPort ||
                            ProgramCommandLine().find("/B") != std::string::npos;
    return monochrome ? 3 : 0;
}

void LoadForm(const std::string& libraryFile, const std::string& formName, forms::FieldTextTable& valueTable,
              forms::FieldDefTable& fieldTable) {
    int option = forms::kShadow;
    int error = 0;
    forms::ShowFormScreen(libraryFile, formName, FormColourMode(), option, error);
    const int count = forms::CountFormFields(libraryFile, formName);
    // Fields are numbered from 1, so entry 0 is a spare and a form of five fields gets six
    // entries.
    valueTable.assign(static_cast<size_t>(count) + 1, forms::FieldText{});
    fieldTable.assign(static_cast<size_t>(count) + 1, forms::FieldDef{});
    forms::LoadFormFields(libraryFile, formName, 0, fieldTable, valueTable, error);
}

int16_t AskForm(const std::string& libraryFile, const std::string& formName, const menus::ScreenSetup& setup) {
    std::vector<platform::Cell> screen(2001);
    console::SaveArea(1, 1, 25, 80, screen);
    forms::FieldTextTable texts;
    forms::FieldDefTable defs;
    LoadForm(libraryFile, formName, texts, defs);
    const int last = static_cast<int>(defs.size()) - 1;
    // Without a field nothing could ever answer; waiting would hang the program.
    int16_t answer = 0;
    if (last >= 1) {
        forms::FormEditState state{};
        int16_t action = 1;
        while (answer == 0) {
            forms::EditForm(texts, defs, state, setup, action);
            int key = state.key;
            // Zero means no key; without this test it would match a field whose extra() is 0.
            if (key == 0) continue;
            if (key >= 'a' && key <= 'z') key -= 32;
            for (int k = 1; k <= last; ++k) {
                // A field's extra() holds the key code that chooses it. If two fields share a key,
                // the lower number wins.
                if (defs[k].extra() == key) {
                    answer = static_cast<int16_t>(k);
                    break;
                }
            }
        }
    }
    console::RestoreArea(1, 1, 25, 80, screen);
    return answer;
}

void PlayWarning() { console::Play("MBL6403AFA"); }

void OpenFormAction(FormScreen& screen, const std::string& formName, bool dbf) {
    DrawBackdrop();
    LoadForm(screen.libraryFile, formName, screen.texts, screen.defs);
    if (dbf) forms::OpenRecordFileDbf(formName, screen.texts, screen.defs);
    else forms::OpenRecordFile(formName, screen.texts, screen.defs);
    // The count has to be known before StartNewRecord, which numbers the new record from it.
    screen.recordCount = forms::RecordCount(screen.defs);
    screen.state = forms::FormEditState{};
    StartNewRecord(screen);
}

void WriteCurrentRecord(FormScreen& screen) {
    forms::WriteRecord(screen.currentRecord, screen.texts, screen.defs);
    // With 10 records, writing record 11 raises the count to 11, while rewriting record 4 leaves
    // it at 10.
    if (screen.currentRecord > screen.recordCount) screen.recordCount = screen.currentRecord;
    screen.state.recordDirty = 0;
}

void SaveRecord(FormScreen& screen) {
    // The write clears recordDirty, so StartNewRecord does not ask whether to save again.
    WriteCurrentRecord(screen);
    StartNewRecord(screen);
}

void StartNewRecord(FormScreen& screen) {
    // The save must come before the texts are emptied and the new number is taken: with 10
    // records, saving number 11 here makes the new record 12.
    if (screen.state.recordDirty != 0 && AskForm(screen.libraryFile, "SAVENOW", screen.setup) == 1)
        WriteCurrentRecord(screen);
    for (auto& text : screen.texts) text.value.clear();
    screen.currentRecord = screen.recordCount + 1;
    screen.state.current = 1;
    screen.action = 1;
}

}  // namespace shell
