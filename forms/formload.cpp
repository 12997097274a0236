/*
 * Draws library forms, loads their fields and asks message forms as questions, with a built-in
 * text to fall back on. AskForm saves the screen, draws and loads the form, then either runs the
 * form editor until a field answers the key or, if the form is unusable, puts the question in a
 * message box. Both ways give the same answer numbers, so a caller need not know which was shown.
 * The table of message forms serves that fallback and also tells CheckFormLibrary which forms must
 * have fields. The command line is kept with the run's state and affects the colour mode.
 */
#include "forms/formload.h"

#include <optional>

#include "console/dosfiles.h"
#include "console/input.h"
#include "console/runtime.h"
#include "console/timing.h"
#include "console/video.h"
#include "forms/formedit.h"
#include "forms/formlib.h"
#include "forms/formfile.h"
#include "forms/scrnlib.h"
#include "menus/msgbox.h"
#include "platform/runstate.h"

namespace forms {
namespace {

// The run's command line.
struct CommandLine {
    std::string text;
};

// The text lives in the run's own state, so it is empty until SetProgramCommandLine has been
// called in that run.
std::string& CommandLineStore() { return platform::run().part<CommandLine>().text; }

constexpr int kMonochromeControllerPort = 0xB4;  // low byte of the CRT controller port 3B4h

}  // namespace

void SetProgramCommandLine(std::string_view upperCased) { CommandLineStore() = upperCased; }
const std::string& ProgramCommandLine() { return CommandLineStore(); }

int FormColourMode() {
    // Address 40h:63h is the BIOS data word with the CRT controller's base port. Its low byte is
    // B4h on a monochrome controller and D4h on a colour one. The search for "/B" is
    // case-sensitive, which is why the stored command line must be upper case.
    const bool monochrome = console::PeekByte(0x40, 0x63) == kMonochromeControllerPort ||
                            ProgramCommandLine().find("/B") != std::string::npos;
    return monochrome ? 3 : 0;
}

void LoadForm(const std::string& libraryFile, const std::string& formName, FieldTextTable& valueTable,
              FieldDefTable& fieldTable) {
    int option = kShadow;
    int error = 0;
    ShowFormScreen(libraryFile, formName, FormColourMode(), option, error);
    // The tables go in the other order here: LoadFormTables takes the definitions first, LoadForm
    // the texts first.
    LoadFormTables(libraryFile, formName, fieldTable, valueTable, error);
}

int16_t AnsweringField(const FieldDefTable& defs, int key) {
    // Capitals lie 32 below the small letters in ASCII: y (121) becomes Y (89). Other keys are
    // compared as they are.
    if (key >= 'a' && key <= 'z') key -= 32;
    // Element 0 is the form's header, so the search starts at 1 and a result of 0 can mean that no
    // field answers. If two fields have the same extra word, the lower number wins.
    for (size_t k = 1; k < defs.size(); ++k)
        if (defs[k].extra() == key) return static_cast<int16_t>(k);
    return 0;
}

namespace {

constexpr int kMessageWidth = 60;
constexpr int kMessageRow = 9;

// Tells whether a message form can be answered: AskForm would otherwise wait in the editor on a
// form that offers no button. Element 0 is the header and is passed over.
bool HasButton(const FieldDefTable& defs) {
    for (size_t k = 1; k < defs.size(); ++k)
        if (EffectiveType(defs[k]) == FieldType::Button) return true;
    return false;
}

// The name must match exactly, capitals included. The pointer leads into the static table and
// stays valid; null means the form has no built-in text.
const MessageForm* FindMessageForm(std::string_view name) {
    for (const MessageForm& form : MessageForms())
        if (form.name == name) return &form;
    return nullptr;
}

// The message of a form the library cannot show, said with its built-in text.
int16_t AskBuiltIn(const std::string& libraryFile, const std::string& formName, const menus::ScreenSetup& setup) {
    const MessageForm* known = FindMessageForm(formName);
    std::string text = known ? std::string(known->text) : "A message cannot be shown.";
    text += " (The form " + formName + " is missing from " + libraryFile + " or damaged.) ";
    text += known && known->question ? "Press Y for Yes or N for No." : "Press a key.";
    // Only a question comes round again: any key other than Y, N or Esc shows the box once more. A
    // message, or a form of no known text, is finished after one key or click.
    for (;;) {
        const std::string key = ShowBuiltInMessage(text, setup);
        if (!known) return 0;
        if (!known->question) return 1;
        // A key that arrives as more than one character becomes NUL here and matches no answer, so
        // the question is repeated. An empty string, a click, also becomes NUL and is told apart
        // below by key.empty().
        const char c = key.size() == 1 ? key[0] : '\0';
        if (c == 'Y' || c == 'y') return 1;
        if (c == 'N' || c == 'n' || key.empty()) return 2;  // a click is the safe answer
        if (c == 27) return 3;
    }
}

}  // namespace

int16_t AskForm(const std::string& libraryFile, const std::string& formName, const menus::ScreenSetup& setup) {
    // Taken before anything is drawn, since both ways out put this picture back.
    const auto screen = console::SaveScreen();
    const NestedForm nested;
    FieldTextTable texts;
    FieldDefTable defs;
    int option = kShadow, shown = 0, loaded = 0;
    ShowFormScreen(libraryFile, formName, FormColourMode(), option, shown);
    LoadFormTables(libraryFile, formName, defs, texts, loaded);
    int16_t answer = 0;
    // The screen and field libraries are separate files, so either half of a form can fail alone.
    // A form that loaded but has no button is treated as unusable too.
    if (shown != 0 || loaded != 0 || !HasButton(defs)) {
        // Takes off whatever part of the form was drawn, so that the message box appears over the
        // caller's screen.
        console::RestoreScreen(screen);
        answer = AskBuiltIn(libraryFile, formName, setup);
    } else {
        FormEditState state{};
        int16_t action = 1;
        // A key that no field answers leaves answer at 0, and the editor is called again with the
        // same state and action.
        while (answer == 0) {
            EditForm(texts, defs, state, setup, action);
            // Key 0 stands for no key. Without this test it would match a field whose extra word
            // is 0 and answer the form unasked.
            if (state.key != 0) answer = AnsweringField(defs, state.key);
        }
    }
    console::RestoreScreen(screen);
    return answer;
}

std::string ShowBuiltInMessage(const std::string& text, const menus::ScreenSetup& setup) {
    // The box is placed through the cursor, so the caller's position is kept and set again at the
    // end.
    const int row = console::CursorRow(), column = console::CursorColumn();
    console::Locate(kMessageRow, 1);
    menus::MessageBox(text, kMessageWidth, setup);
    std::string key;
    for (;;) {
        key = console::InKey();
        if (!key.empty()) break;
        int status = 0, count = 0, x = 0, y = 0;
        console::MouseGetPresses(1, status, count, x, y);
        // Leaves key empty, which is how the caller recognises a click.
        if (count > 0) break;
    }
    // The same call with an empty text takes the box down again.
    menus::MessageBox("", kMessageWidth, setup);
    console::Locate(row, column);
    return key;
}

std::span<const MessageForm> MessageForms() {
    // Static, because the returned span and the pointers from FindMessageForm refer to it after
    // the call. Adding a row also makes CheckFormLibrary demand that form, with a button, from the
    // library.
    static constexpr MessageForm kForms[] = {
        {"SAVENOW", true, "This record has changes that are not saved yet. Save them now?"},
        {"DELETE", true, "Delete the record shown?"},
        {"PRINTRE", true, "Print every invoice not yet printed in a range of dates?"},
        {"NOREC", false, "This file holds no records yet."},
        {"DELETED", false, "This record is marked as deleted."},
        {"NOCLI", false, "No client has this client ID."},
        {"NORTN", false, "No return has this return number."},
        {"NOTLOO", false, "There are no returns with time sheets to invoice yet."},
        {"NOTIME", false, "This return has no time that is not billed yet."},
        {"NOINV", false, "No unprinted invoice is dated within this range."},
        {"NOCLOO", false, "There are no clients to choose from yet."},
        {"CLIEX", false, "Another client already has this client ID."},
        {"RECLIM", false, "No more records can be added on this screen; this one was not saved."},
        {"RETEX", false, "Another return already has this return number."},
        {"NORRF", false, "There are no returns to keep time sheets for yet."},
        {"NOELOO", false, "There are no employees to choose from yet."},
        {"NORLOO", false, "There are no returns to choose from yet."},
        {"NOEMP", false, "No employee has this employee ID."},
        {"EMPEX", false, "Another employee already has this employee ID."},
        {"REBSTOP", false, "The rebuild was stopped before the end. Run Rebuild Files again to complete it."},
        {"EC07", false, "Error 7: there was not enough memory; the last action was stopped."},
        {"EC11", false, "Error 11: a calculation divided by zero and was stopped."},
        {"EC14", false, "Error 14: there was no room left for texts; the last action was stopped."},
        {"EC25", false, "Error 25: the printer reports a fault."},
        {"EC27", false, "Error 27: the printer is out of paper."},
        {"PRNFULL", false, "The printer file cannot be written because the disk is full."},
        {"EC52", false, "Error 52: the program used a file it had not opened."},
        {"EC53", false, "Error 53: a file the program needs was not found."},
        {"EC54", false, "Error 54: the program used a file in a way it had not opened it for."},
        {"EC55", false, "Error 55: the program opened a file that was open already."},
        {"EC57", false, "Error 57: the disk reported an error reading or writing a file."},
        {"EC59", false, "Error 59: a record did not fit the records of its file and was not written."},
        {"EC61", false, "Error 61: the disk is full; what was being written was not saved."},
        {"EC62", false, "Error 62: a data file ended before the program expected."},
        {"EC63", false, "Error 63: there was no record to replace or delete."},
        {"EC64", false, "Error 64: a file name could not be used."},
        {"EC67", false, "Error 67: too many files were open at once."},
        {"EC68", false, "Error 68: a device the program writes to is not there or not ready."},
        {"EC70", false, "Error 70: the disk is write-protected, so nothing could be saved on it."},
        {"EC75", false, "Error 75: a file could not be read or written."},
        {"EC76", false, "Error 76: a folder on the way to a file is not there."},
        {"EC99", false, "An unexpected error stopped the last action."},
    };
    return kForms;
}

std::vector<std::string> CheckFormLibrary(const std::string& libraryFile, std::span<const std::string_view> screens) {
    // The given screens come first and the message forms after them, so the index alone tells the
    // two kinds apart. With two screens, 0 and 1 are screens and 2 is SAVENOW.
    std::vector<std::string> names(screens.begin(), screens.end());
    for (const MessageForm& form : MessageForms()) names.emplace_back(form.name);
    std::string badScreens, badFields;
    const auto add = [](std::string& list, const std::string& name) { list += (list.empty() ? "" : ", ") + name; };
    const std::string screenFile = ScreenLibraryName(libraryFile), fieldFile = FieldLibraryName(libraryFile);
    // Each library opened and read once for all the forms: this runs at every start.
    int screenHandle = -1, fieldHandle = -1;
    // A file that is missing or does not open leaves its handle at -1. Its reader then stays empty
    // and each name needing that file is listed as bad.
    if (console::FileExists(screenFile) != 0) console::OpenFileReadOnly(screenFile, screenHandle);
    if (console::FileExists(fieldFile) != 0) console::OpenFileReadOnly(fieldFile, fieldHandle);
    std::optional<LibraryFile> screenLibrary, fieldLibrary;
    if (screenHandle >= 0) screenLibrary.emplace(screenHandle);
    if (fieldHandle >= 0) fieldLibrary.emplace(fieldHandle);
    for (size_t i = 0; i < names.size(); ++i) {
        ScreenEntry entry;
        // The tests run in this order because the last one uses the entry that FindScreenEntry
        // fills. A read gives fewer bytes at the end of the file, so an entry claiming 400 bytes
        // with 300 left counts as damaged.
        const bool whole = screenLibrary && IsScreenLibrary(*screenLibrary) &&
                           FindScreenEntry(*screenLibrary, ScreenKey(names[i]), entry) == 0 &&
                           screenLibrary->read(entry.blockOffset(), entry.screenBytes).size() == entry.screenBytes;
        if (!whole) add(badScreens, names[i]);
        if (i < screens.size()) continue;  // drawn only: no fields needed
        FieldBlock block;
        // The same demand as AskForm makes: the block is found and holds a button. A form passing
        // here will not fall back to its built-in text for want of fields.
        const bool answerable = fieldLibrary && FindFieldBlock(*fieldLibrary, FieldKey(names[i]), block) == 0 &&
                                HasButton(ReadFormBlock(*fieldLibrary, block).elements);
        if (!answerable) add(badFields, names[i]);
    }
    // The readers hold the handles but do not close them; they go first, so that none is left on a
    // closed handle.
    screenLibrary.reset();
    fieldLibrary.reset();
    if (screenHandle >= 0) console::CloseFile(screenHandle);
    if (fieldHandle >= 0) console::CloseFile(fieldHandle);
    std::vector<std::string> problems;
    if (!badScreens.empty()) problems.push_back("Missing or damaged in " + screenFile + ": " + badScreens + ".");
    if (!badFields.empty()) problems.push_back("Missing or damaged in " + fieldFile + ": " + badFields + ".");
    return problems;
}

void PlayWarning() { console::Play("MBL6403AFA"); }

}  // namespace forms
