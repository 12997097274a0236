#pragma once
// Inside FORMEDIT: the private editing state kept from call to call, and one call's work on
// the caller's tables.
#include <cstdint>
#include <string>
#include <vector>

#include "fields/qedits.h"
#include "forms/formedit.h"
#include "platform/video.h"

namespace forms::formedit {

// How the field being edited takes typed characters.
enum EditKind : int {
    kAnyCharacter = 0,
    kUpperCase = 1,
    kDigits = 2,
    kFloatNumber = 3,
    kMoneyAmount = 4,
    kChoiceList = 5,
    kCapitalise = 6,
    kButtonField = 7,
    kToggleField = 14,
};

// The help and error window: the cells it covers with their shadow, saved while it is open.
struct MessageWindow {
    int top = 0, left = 0, bottom = 0, right = 0;  // the saved rectangle, shadow included
    std::vector<platform::Cell> saved;
    bool open() const { return !saved.empty(); }
};

// Lines of the text; carriage returns break lines, and a line past 64 characters breaks at
// its last blank before the limit.
std::vector<std::string> SplitMessage(const std::string& text);
// Opens the window on the row below cursorRow, or above fieldRow when it does not fit there.
void OpenMessageWindow(MessageWindow& window, const std::string& text, int cursorRow, int fieldRow,
                       bool monochrome);
void CloseMessageWindow(MessageWindow& window);

struct Session {
    int editKind = kAnyCharacter;
    std::string mask;         // kMaskTyped / kMaskFixed per position; empty: no mask
    std::string enteredText;  // the field's text when the cursor came onto it
    std::vector<bool> typed;  // per position: a character typed there since the cursor came onto it
    int lastCursorPos = 0;    // cursorPos at the end of the last call
    bool replaceFirst = false;
    bool commit = false;       // leave processing is due although current did not change
    bool pageMove = false;     // the coming start is a move to another stacked page
    int clickedField = 0;      // chosen by a click: entered even when protect is 1
    int cursorBottom = 7;      // the cursor's bottom scan line
    // The button that has the cursor, drawn marked, and its cells as the form drew them.
    int markedButton = 0;
    std::vector<platform::Cell> buttonCells;

    MessageWindow message;           // closes at the next key or click, or when the field is left
    std::string fieldMessage;        // to show at the field when the next call takes it up
    bool messageDismissed = false;   // this call's key or click closed the window
    bool nextField = false;          // the move under way is Tab's: past the last field it wraps

    bool notesEditing = false;
    fields::EditorState editor;
    std::vector<std::string> lines;  // the notes editor's line table, elements 1..
    std::string notesKey;            // read by the editor, handed to it on the next call
    bool notesLiteral = false;       // the last key given to the editor was Ctrl+P
    int notesAttr = 0;

    std::vector<std::string> choiceItems;
    int16_t choiceCurrent = 1, choiceBottom = 0, choiceAction = 0, choiceWidth = 0;
};

class EditCall {
public:
    EditCall(FieldTextTable& texts, FieldDefTable& defs, FormEditState& state, const menus::ScreenSetup& setup,
             int16_t& action, Session& session);
    void run();

private:
    // formedit.cpp
    void start();
    void storeAllFields();
    void setCursorShape() const;
    bool enterField();  // false: a page move ended the call
    void leaveField();
    void refuseValue(int error);
    void takeWindowCentury();
    void idleCall();

    // formedit_pages.cpp
    void limitBlock();
    bool isField(int k) const;  // a field of the block being edited
    bool enterable(int k) const;
    bool enterableAt(int header, int k) const;
    int blockEnd(int header) const;
    int firstEnterable(int header) const;  // 0 when none
    int lastEnterable(int header) const;
    int earlierBlock() const;  // -1 when none
    // Past the last field: the next page, or for Tab's move the first field of the form, else
    // the last field again. false: a page move ended the call.
    bool pastLastField(bool nextField);
    bool atBase();

    // formedit_input.cpp
    void readKeyAndMouse();
    void handleMouse();
    int fieldAt(int row, int col) const;
    void pressButton(bool byMouse);
    void flashButton(int k, bool byMouse);
    void markButton();
    void unmarkButton();

    // formedit_keys.cpp
    void nextField();  // Tab's move
    void handleKey();
    void typeCharacter(int code);
    bool acceptCharacter(char& c, bool& toggleSpace) const;
    void backspace();
    void deleteAtCursor();
    bool fixedAt(int pos) const;
    int stretchEnd(int pos) const;
    void rewriteText() const;
    void moveInField();
    void goAbove();
    void goBelow();
    int nearestRowField(int direction) const;
    int cursorColumn() const;
    void showHelp();
    void dismissMessage();

    // formedit_notes.cpp
    void openNotes();
    void pollNotes();
    void notesKeys();
    void closeNotes();

    // formedit_choice.cpp
    void openChoice(int code);
    void pollChoice();
    void closeChoice();

    FieldText& edited() { return texts_[static_cast<size_t>(state_.previous)]; }
    const FieldDef& def(int k) const { return defs_[static_cast<size_t>(k)]; }
    bool monochrome() const;

    FieldTextTable& texts_;
    FieldDefTable& defs_;
    FormEditState& state_;
    const menus::ScreenSetup& setup_;
    int16_t& action_;
    Session& s_;
    int last_ = 0;          // last field of the block being edited
    bool keyTaken_ = false;  // the key of this call has been dealt with already
};

// The lists SetChoiceTable gave.
ChoiceTable& Choices();
// Whether typing into a field's last position moves on to the next field (SetAutoSkip).
bool AutoSkip();

// 0 for no key, the character code, or minus the scan code of an extended key.
int16_t KeyCode(const std::string& key);
// The key back as InKey gives it.
std::string KeyString(int code);
// Alt with a letter or a digit: the menus' keys, never a form's. The screen sees such a key,
// the field goes on as it was.
bool IsAltLetterOrDigitKey(int code);

}  // namespace forms::formedit
