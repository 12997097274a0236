#pragma once
// QEDITS: the multi-line notes editor, a small polled word processor inside a window of the screen.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace fields {

// The editor record: thirty 16-bit words. The unnamed ones belong to the caller and are never touched.
struct EditorState {
    int16_t rows = 0;      // window height; limited to the screen at set-up
    int16_t width = 0;     // window width
    int16_t margin = 0;    // right margin of word wrap; 0 = no wrap, else 10..255
    int16_t tabWidth = 0;  // distance of tab stops
    int16_t textAttr = 0;
    int16_t callerWord5 = 0;
    int16_t winCol = 0;   // screen column of the window's left edge, taken from the cursor at set-up
    int16_t leftCol = 0;  // first text column shown
    int16_t col = 0;      // cursor column in the text, 1..255
    int16_t winRow = 0;   // screen row of the window's top edge
    int16_t topLine = 0;  // first text line shown
    int16_t line = 0;     // cursor line, 1..N
    std::array<int16_t, 10> callerWords{};  // words 12..21
    int16_t clicks = 0;      // left-button presses counted by the last poll
    int16_t clickRow = 0;    // screen cell of the mouse at the last poll
    int16_t clickCol = 0;
    int16_t unhandled = 0;   // -1: the key handled by this call is not an editor key
    int16_t insertMode = 0;  // -1 insert, 1 overwrite; 0 on the first call means insert
    int16_t changed = 0;     // -1 once the text changed; never cleared by the editor
    int16_t lastLine = 0;    // last non-empty line
    int16_t result = 0;      // 0, or one of the results below
};
static_assert(sizeof(EditorState) == 60, "the editor record is thirty words");

// Modes of EditText.
constexpr int16_t kEditModal = 0;         // set up and keep control until Esc
constexpr int16_t kEditOpen = 1;          // set up, lay out the whole text, draw
constexpr int16_t kEditReflowAll = 2;     // lay out the whole text again, draw
constexpr int16_t kEditPoll = 3;          // handle the key, read the next one
constexpr int16_t kEditReflowCursor = 4;  // re-flow from the cursor line, draw
constexpr int16_t kEditClose = 5;         // restore the screen

// Values of `result`.
constexpr int16_t kEditTextFull = 1;  // the text nears the most a notes text may hold (bell)
constexpr int16_t kEditOverflow = 2;  // text had to flow beyond the last line of the table

// lines: elements 1..N (element 0 unused; N = lines.size() - 1, which the editor keeps; a table
// without any line is given one empty line).
// key: on entry the key to handle ("", one character, or "\0" + scan code); on return the next key.
void EditText(std::vector<std::string>& lines, std::string& key, int16_t& mode, EditorState& editor);

}  // namespace fields
