/*
 * Composes a form's picture in memory before it reaches the screen: the rows it touches are saved,
 * the decoded window is laid into a copy, and that copy is written back, after a transition if one
 * is asked for. Field texts come second, because they take their colours from the cells already on
 * the screen.
 */
#include "forms/scrndisp.h"

#include <algorithm>
#include <vector>

#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "fields/qedits.h"
#include "forms/formfile.h"
#include "forms/scrndisp_effects.h"

namespace forms {

int ColourModeAttribute(int attribute, int colourMode) {
    // Mode 4 of a form is the opposite of the stored-image mode 4: grey where the text is white.
    if (colourMode == 4) {
        // The mask clears the background bits and keeps blink, intensity and text colour: 0x1E
        // becomes 0x0E.
        return (attribute & 0x07) == 7 ? console::ImageModeAttribute(attribute, 2) : attribute & 0x8F;
    }
    return colourMode >= 1 && colourMode <= 3 ? console::ImageModeAttribute(attribute, colourMode) : attribute;
}

namespace {

// Lines of the editor table a notes field is laid out into for display; more than any area shows.
constexpr int kNotesDisplayLines = 500;

int ScreenRows() {
    int mode = 0, page = 0, pageSize = 0, rows = 0, columns = 0;
    console::GetVideoState(mode, page, pageSize, rows, columns);
    return rows;
}

// Lays the decoded window into a buffer of 80-cell rows that starts at screen row 1; cells
// that fall outside the buffer are dropped.
void LayIn(const ScreenImage& image, int colourMode, std::vector<platform::Cell>& buffer, int bufferRows) {
    const int width = image.window.width();
    for (size_t i = 0; i < image.cells.size(); ++i) {
        // Cells run row by row: with left 10 and width 20, cell 45 lands in row top + 2, column
        // 15.
        const int row = image.window.top + static_cast<int>(i) / width;
        const int column = image.window.left + static_cast<int>(i) % width;
        if (row < 1 || row > bufferRows || column < 1 || column > platform::VideoMemory::kColumns) continue;
        const platform::Cell cell = image.cells[i];
        const auto attribute = static_cast<uint8_t>(ColourModeAttribute(platform::CellAttr(cell), colourMode));
        buffer[static_cast<size_t>(row - 1) * platform::VideoMemory::kColumns + static_cast<size_t>(column - 1)] =
            platform::MakeCell(platform::CellChar(cell), attribute);
    }
}

}  // namespace

void DrawScreenImage(std::string_view block, int colourMode, int effect) {
    const ScreenImage image = DecodeScreenBlock(block);
    const int columns = platform::VideoMemory::kColumns;
    const bool transition = effect >= 2 && effect <= 11;
    // Every effect ends with rows 1..bottom holding the screen as it was with the window laid in.
    const int rows = std::min(image.window.bottom, ScreenRows());
    console::MouseHide();
    // Must precede SaveArea: the saved rows are then blank, and so is everything around the
    // window.
    if (!transition && effect != 0) console::ClearScreen();
    if (rows >= 1) {
        std::vector<platform::Cell> old(static_cast<size_t>(rows) * columns);
        console::SaveArea(1, 1, rows, columns, old);
        // Starting from the old cells keeps what lies outside the window unchanged.
        std::vector<platform::Cell> target = old;
        LayIn(image, colourMode, target, rows);
        if (transition) RunTransition(effect, rows, image.window, old, target);
        // Needed after a transition too, since some stop short: effect 2 ends with columns 2..79
        // in place, and columns 1 and 80 arrive here.
        console::RestoreArea(1, 1, rows, columns, target);
    }
    console::MouseShow();
}

void ShowFields(int firstField, int lastField, const FieldTextTable& texts, const FieldDefTable& defs) {
    console::SetCursorVisible(0);
    const int first = std::max(firstField, 1);
    int last = lastField == 0 ? LastFieldIndex(defs) : lastField;
    // k indexes both tables, so the shorter one sets the limit: 10 definitions and 8 texts stop at
    // field 7.
    last = std::min({last, static_cast<int>(defs.size()) - 1, static_cast<int>(texts.size()) - 1});
    for (int k = first; k <= last; ++k) {
        const FieldDef& def = defs[static_cast<size_t>(k)];
        if (def.isHeader()) continue;
        const FieldType type = EffectiveType(def);
        if (type == FieldType::Button) continue;
        console::Locate(def.row(), def.leftCol());
        if (type == FieldType::Notes) {
            // The editor is given an explicit colour, so it is read from the area's top left cell
            // before anything is written there.
            platform::Cell corner = 0;
            console::SaveArea(def.row(), def.leftCol(), def.row(), def.leftCol(), std::span(&corner, 1));
            fields::EditorState editor;
            // For a notes field extra() is the bottom row: row 5 and extra 9 give 5 rows.
            editor.rows = static_cast<int16_t>(def.extra() - def.row() + 1);
            editor.width = static_cast<int16_t>(def.width());
            editor.margin = static_cast<int16_t>(def.width() - 1);
            editor.tabWidth = 8;
            editor.textAttr = platform::CellAttr(corner);
            std::vector<std::string> lines = {std::string(), texts[static_cast<size_t>(k)].value};
            lines.resize(static_cast<size_t>(std::max<int>(editor.rows, kNotesDisplayLines)) + 1);
            std::string key;
            int16_t mode = fields::kEditOpen;
            console::MouseHide();
            fields::EditText(lines, key, mode, editor);
            console::MouseShow();
        } else {
            console::PrintAtCursor(texts[static_cast<size_t>(k)].value, console::kKeepAttribute);
        }
    }
}

}  // namespace forms
