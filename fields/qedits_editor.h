#pragma once
// Inside QEDITS: one call's working view of the caller's table and record, and the state the
// module keeps from call to call.
#include <string>
#include <vector>

#include "fields/qedits.h"
#include "fields/qedits_reflow.h"
#include "platform/video.h"

namespace fields::qedits {

// The notes text may not outgrow what one notes-file slot holds (a signed 16-bit length); the bell
// rings over the last stretch before it.
constexpr long kTextLimit = 32767;
constexpr long kTextReserve = 1280;

struct Session {
    std::vector<platform::Cell> screen;  // the whole screen saved at set-up; empty once released
    int screenRows = 25;
    int minTextCode = 32;  // 0 for the one key after Ctrl+P
    int editedLine = 0;    // line edited since the cursor came onto it; 0 none
    int cellHeight = 8;    // mouse pixels per text row
    int cursorBottom = 12;
    int oldMargin = 0;     // margin of the last full re-flow
};

class TextEditor {
public:
    TextEditor(std::vector<std::string>& lines, EditorState& editor, Session& session);

    void setUp();
    void reflowAll();
    void reflowCursorLine();
    // Brings the cursor into the window and draws it: the end of every mode but 3 and 5.
    void show();
    // Mode 3, and each turn of mode 0: handle the key, place a click, redraw, read the next key.
    // True when Esc ended a modal call.
    bool poll(std::string& key, bool modal);
    void close();

private:
    // qedits_keys.cpp. False when the key is not the editor's.
    bool handleKey(const std::string& key, bool modal, bool& endModal);
    void typeCharacter(int code);
    void backspace();
    void enter();
    void tab();
    void backTab();
    void deleteLineAtCursor();
    void insertEmptyLine();
    void deleteCharacter();
    void moveVertical(int step, int scan);
    void moveLeft();
    void moveRight();
    void wordLeft();
    void wordRight();
    void pageUp();
    void pageDown();
    void toggleInsert();
    int stepsFor(int scan);  // 2 when the same key waits (it is taken out), else 1
    // Applies a text change as one step: kept when it fits the table and the size limit, else
    // undone. Marks the changed lines for drawing.
    template <typename Change>
    void changeText(Change change);
    void markDirty(int n);

    // qedits.cpp
    void limitWords();
    void keepCursorVisible();
    void placeClick();
    void leaveEditedLine();
    void redraw(int oldTop, int oldLeft);
    void drawWindow();
    void drawLine(int n);
    void drawColumn(int textCol);
    void showCursor();
    void readInput(std::string& key, bool wait);
    void setCursorShape();
    int windowBottom() const { return editor_.winRow + editor_.rows - 1; }
    int windowRight() const { return editor_.winCol + editor_.width - 1; }
    bool wrap() const { return editor_.margin != 0; }
    bool insert() const { return editor_.insertMode != 1; }
    int size() const { return table_.size(); }
    std::string& current() { return table_[table_.line]; }

    std::vector<std::string>& lines_;
    EditorState& editor_;
    Session& session_;
    LineTable table_;
    int dirtyFrom_ = 0, dirtyTo_ = -1;  // lines changed by this call's key
};

}  // namespace fields::qedits
