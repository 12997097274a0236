// Notes fields, edited in their area of the form by the notes editor.
#include <algorithm>

#include "console/runtime.h"
#include "console/video.h"
#include "forms/formedit_session.h"

namespace forms::formedit {

namespace {

constexpr char kLineEnd = 20;
// Lines the editor may lay a text out into beyond the lines it already has.
constexpr size_t kSpareLines = 500;

// Keys the notes editor acts on itself; the others leave the notes area.
bool EditorKey(int key) {
    // Ctrl+N, Ctrl+P and Ctrl+Y come as 14, 16 and 25.
    if (key > 0) return key >= 32 || key == keys::kBackspace || key == keys::kTab || key == keys::kEnter ||
                        key == 14 || key == 16 || key == 25;
    using namespace platform::scan;
    switch (-key) {
        case kShiftTab: case kHome: case kUp: case kPgUp: case kLeft: case kRight: case kEnd: case kDown:
        case kPgDn: case kIns: case kDel: case kCtrlLeft: case kCtrlRight: case kCtrlEnd: case kCtrlPgDn:
        case kCtrlHome: case kCtrlPgUp:
            return true;
        default:
            return false;
    }
}

}  // namespace

void EditCall::openNotes() {
    const FieldDef& d = def(state_.previous);
    platform::Cell corner = 0;
    console::SaveArea(d.row(), d.leftCol(), d.row(), d.leftCol(), std::span(&corner, 1));
    s_.notesAttr = platform::CellAttr(corner);
    s_.editor = fields::EditorState{};
    s_.editor.rows = static_cast<int16_t>(std::max(1, d.extra() - d.row() + 1));
    s_.editor.width = static_cast<int16_t>(std::max(1, d.width()));
    s_.editor.margin = static_cast<int16_t>(d.width() - 1);
    s_.editor.tabWidth = 8;
    s_.editor.textAttr = static_cast<int16_t>(s_.notesAttr);
    s_.editor.insertMode = state_.insertMode == -1 ? -1 : 1;
    // Room for every line the text can break into, so that laying it out loses nothing.
    const std::string& text = edited().value;
    s_.lines.assign(std::max<size_t>(text.size() + 1, kSpareLines) + 1, std::string());
    s_.lines[1] = text;
    console::Locate(d.row(), d.leftCol());
    int16_t mode = fields::kEditOpen;
    std::string key;
    fields::EditText(s_.lines, key, mode, s_.editor);
    s_.notesKey.clear();
    s_.notesLiteral = false;
    s_.notesEditing = true;
}

// The editor handles the key it read on the last call and reads the next one.
void EditCall::pollNotes() {
    std::string key = s_.notesKey;
    s_.notesLiteral = key == "\x10";
    int16_t mode = fields::kEditPoll;
    fields::EditText(s_.lines, key, mode, s_.editor);
    s_.notesKey = key;
    state_.key = KeyCode(key);
    state_.mouseDown = static_cast<int16_t>(s_.editor.clicks > 0 ? -1 : 0);
    state_.mouseRow = s_.editor.clickRow;
    state_.mouseCol = s_.editor.clickCol;
}

// Keys that leave the notes area go on as if typed in a one-line field.
void EditCall::notesKeys() {
    const int key = state_.key;
    if (key == 0 || s_.notesLiteral) return;
    if (key == keys::kF1) {
        s_.notesKey.clear();
        showHelp();
        return;
    }
    if (IsAltLetterOrDigitKey(key)) {
        s_.notesKey.clear();
        return;
    }
    const fields::EditorState& e = s_.editor;
    const bool leaves = key == keys::kTab || key == keys::kShiftTab || key == keys::kCtrlEnd ||
                        key == keys::kCtrlHome || (key == keys::kDown && e.line >= std::max<int>(e.lastLine, 1)) ||
                        (key == keys::kUp && e.line <= 1) ||
                        !EditorKey(key);
    if (!leaves) return;
    s_.notesKey.clear();
    s_.notesEditing = false;
    s_.commit = true;
}

// The area loses the editor's cursor, and a changed text becomes the field's text.
void EditCall::closeNotes() {
    const FieldDef& d = def(state_.previous);
    s_.notesEditing = false;
    s_.notesKey.clear();
    if (s_.lines.empty()) return;
    console::PaintArea(d.row(), d.leftCol(), std::max(d.row(), d.extra()), d.rightCol(), s_.notesAttr);
    if (s_.editor.changed) {
        std::string text;
        for (int n = 1; n <= s_.editor.lastLine && static_cast<size_t>(n) < s_.lines.size(); ++n)
            text += s_.lines[static_cast<size_t>(n)] + kLineEnd;
        edited().value = text;
        state_.fieldEdited = -1;
    }
    state_.insertMode = static_cast<int16_t>(s_.editor.insertMode == -1 ? -1 : 0);
    s_.lines.clear();
    s_.lines.shrink_to_fit();
}

}  // namespace forms::formedit
