// Reading a key and the mouse, clicks on fields, and buttons.
#include <vector>

#include "console/dosfiles.h"
#include "console/input.h"
#include "console/runtime.h"
#include "console/timing.h"
#include "console/video.h"
#include "forms/formedit_session.h"

namespace forms::formedit {

namespace {

constexpr uint8_t kPointerRight = 16, kPointerLeft = 17;  // ► and ◄
constexpr uint8_t kMarkedColour = 0x2F, kMarkedMonochrome = 0x0F;

std::vector<platform::Cell> Reversed(std::vector<platform::Cell> cells) {
    for (platform::Cell& cell : cells) {
        const int attr = platform::CellAttr(cell);
        const int swapped = (attr & 0x0F) << 4 | attr >> 4;
        cell = platform::MakeCell(platform::CellChar(cell), static_cast<uint8_t>(swapped));
    }
    return cells;
}

}  // namespace

// Turns one key and one mouse press into the state the rest of the call works on. readKeyAndMouse
// places the cursor, then fills state_.key and, when a press was counted, mouseDown with a text
// row and column counted from 1. handleMouse needs that position: it finds the field there and
// moves state_.current, substitutes a key for the field already being edited, or presses a button.
void EditCall::readKeyAndMouse() {
    if (isField(state_.previous)) {
        const FieldDef& d = def(state_.previous);
        if (s_.editKind == kButtonField) {
            console::Locate(d.row(), d.leftCol() + (d.rightCol() - d.leftCol()) / 2);
            console::SetCursorVisible(0);
        } else {
            console::Locate(d.row(), d.leftCol() + state_.cursorPos - 1);
            console::SetCursorVisible(1);
        }
    }
    state_.key = KeyCode(console::InKey());
    int status = 0, count = 0, x = 0, y = 0;
    console::MouseGetPresses(1, status, count, x, y);
    if (count <= 0) return;
    int mode = 0, page = 0, pageSize = 0, rows = 0, columns = 0;
    console::GetVideoState(mode, page, pageSize, rows, columns);
    // The cell height decides the row: y = 56 is row 8 with 8 and row 9 with 7.
    const int cellHeight = rows > 43 && console::DosVersion() >= 1000 ? 7 : 8;
    state_.mouseDown = -1;
    state_.mouseRow = static_cast<int16_t>(y / cellHeight + 1);
    state_.mouseCol = static_cast<int16_t>(x / 8 + 1);
}

// Notes fields reach down to row extra(), others cover one row. Only protect -1 hides a field from
// clicks; 0 means nothing was hit.
int EditCall::fieldAt(int row, int col) const {
    for (int k = state_.base + 1; k <= last_; ++k) {
        if (!isField(k)) continue;
        const FieldDef& d = def(k);
        const int bottom = EffectiveType(d) == FieldType::Notes ? d.extra() : d.row();
        if (row >= d.row() && row <= bottom && col >= d.leftCol() && col <= d.rightCol() && d.protect() != -1) return k;
    }
    return 0;
}

void EditCall::handleMouse() {
    const int k = fieldAt(state_.mouseRow, state_.mouseCol);
    if (k == 0) {
        s_.commit = true;
        return;
    }
    // A button the cursor passes over (an item of a form's key legend) gives its key as if it
    // were pressed in the field that has the cursor, so F1 there shows that field's help. A
    // character key is only reported: it must not be typed into the field.
    if (k != state_.current && def(k).protect() != 0 && EffectiveType(def(k)) == FieldType::Button) {
        flashButton(k, true);
        state_.key = static_cast<int16_t>(def(k).extra());
        if (state_.key >= 32 && state_.key <= 254) {
            s_.commit = true;
            keyTaken_ = true;
        }
        return;
    }
    if (k != state_.current) {
        state_.current = static_cast<int16_t>(k);
        s_.clickedField = k;
    } else if (k == state_.previous && !s_.notesEditing) {
        const FieldDef& d = def(k);
        switch (EffectiveType(d)) {
            case FieldType::Choice: state_.key = 13; break;
            case FieldType::Toggle: state_.key = 32; break;
            case FieldType::Button: break;
            default:
                state_.cursorPos = static_cast<int16_t>(state_.mouseCol - d.leftCol() + 1);
                s_.replaceFirst = false;
                break;
        }
    }
    if (EffectiveType(def(state_.current)) == FieldType::Button) pressButton(true);
}

// The button reports its key to the screen.
void EditCall::pressButton(bool byMouse) {
    state_.key = static_cast<int16_t>(def(state_.current).extra());
    s_.commit = true;
    keyTaken_ = true;
    flashButton(state_.current, byMouse);
}

// The button's cells shown reversed while it is held.
void EditCall::flashButton(int k, bool byMouse) {
    const FieldDef& d = def(k);
    const int width = d.width();
    if (width <= 0) return;
    std::vector<platform::Cell> cells(static_cast<size_t>(width));
    console::SaveArea(d.row(), d.leftCol(), d.row(), d.rightCol(), cells);
    const std::vector<platform::Cell>& drawn = k == s_.markedButton ? s_.buttonCells : cells;
    console::RestoreArea(d.row(), d.leftCol(), d.row(), d.rightCol(), Reversed(drawn));
    console::WaitTicks(1);
    for (;;) {
        int x = 0, y = 0, buttons = 0;
        console::MouseGetState(x, y, buttons);
        if (!byMouse || (buttons & 1) == 0) break;
        console::WaitTicks(1);
    }
    console::RestoreArea(d.row(), d.leftCol(), d.row(), d.rightCol(), cells);
}

// The button that has the cursor stands out in every scheme, and without colours too: bright
// white on green (on black in monochrome), with ► and ◄ in its outer blanks.
void EditCall::markButton() {
    const FieldDef& d = def(state_.current);
    if (d.width() <= 0) return;
    s_.buttonCells.assign(static_cast<size_t>(d.width()), platform::Cell{});
    console::SaveArea(d.row(), d.leftCol(), d.row(), d.rightCol(), s_.buttonCells);
    const uint8_t attr = monochrome() ? kMarkedMonochrome : kMarkedColour;
    std::vector<platform::Cell> marked;
    for (const platform::Cell cell : s_.buttonCells) marked.push_back(platform::MakeCell(platform::CellChar(cell), attr));
    if (marked.size() >= 3 && platform::CellChar(marked.front()) == ' ' && platform::CellChar(marked.back()) == ' ') {
        marked.front() = platform::MakeCell(kPointerRight, attr);
        marked.back() = platform::MakeCell(kPointerLeft, attr);
    }
    console::RestoreArea(d.row(), d.leftCol(), d.row(), d.rightCol(), marked);
    s_.markedButton = state_.current;
}

void EditCall::unmarkButton() {
    if (s_.markedButton == 0) return;
    const FieldDef& d = def(s_.markedButton);
    console::RestoreArea(d.row(), d.leftCol(), d.row(), d.rightCol(), s_.buttonCells);
    s_.markedButton = 0;
    s_.buttonCells.clear();
}

}  // namespace forms::formedit
