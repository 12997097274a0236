/*
 * Brings a form's stored image from a library file to the screen: the directory entry is looked up
 * by the form's key, its block read into memory and the file closed before the display is touched.
 * The block's window is then checked against the rows the display can give, the row count switched
 * if need be, and the image drawn with its shadow last, over what the image left.
 */
#include "forms/scrnlib.h"

#include <algorithm>

#include "console/dosfiles.h"
#include "console/input.h"
#include "console/video.h"
#include "forms/formfile.h"
#include "forms/scrndisp.h"

namespace forms {

std::string ScreenLibraryName(const std::string& libraryName) {
    return libraryName.find('.') == std::string::npos ? libraryName + ".QSL" : libraryName;
}

namespace {

// The rows the display can give a form laid out for formRows: up to 50 on a VGA, up to 43 on
// an EGA, 25 on anything else.
int DisplayRows(int displayCode, int formRows) {
    switch (displayCode) {
        case 6: case 7: case 11: return std::min(50, formRows);
        case 4: case 5: case 10: return std::min(43, formRows);
        // A 43-row form gets 25 here, so it shows only if its window ends by row 25.
        default: return 25;
    }
}

int ScreenRows() {
    int mode = 0, page = 0, pageSize = 0, rows = 0, columns = 0;
    console::GetVideoState(mode, page, pageSize, rows, columns);
    return rows;
}

void SwitchScreenRows(int rows) {
    console::MouseHide();
    console::SetScreenRows(rows);
    // The rows are read back, so the mouse range follows what the display really took.
    console::MouseSetWindow(1, 1, ScreenRows(), platform::VideoMemory::kColumns);
    console::MouseShow();
}

void DrawShadow(const ScreenWindow& window) {
    constexpr int kShadowAttribute = 8;
    const int screenRows = ScreenRows(), screenColumns = platform::VideoMemory::kColumns;
    // A window ending at column 40 is shaded in 41 and 42, from one row below its top.
    if (window.right < 79)
        console::PaintArea(window.top + 1, window.right + 1, std::min(window.bottom + 1, screenRows),
                           std::min(window.right + 2, screenColumns), kShadowAttribute);
    if (window.bottom < screenRows)
        console::PaintArea(window.bottom + 1, window.left + 2, window.bottom + 1, window.right, kShadowAttribute);
}

}  // namespace

void ShowFormScreen(const std::string& libraryName, const std::string& formName, int colourMode, int& option,
                    int& error) {
    error = -1;
    const std::string name = ScreenLibraryName(libraryName);
    if (console::FileExists(name) == 0) return;
    int handle = -1;
    console::OpenFileReadOnly(name, handle);
    if (handle < 0) return;
    ScreenEntry entry;
    std::string block;
    {
        LibraryFile library(handle);
        const int found = FindScreenEntry(library, ScreenKey(formName), entry);
        if (found != 0) {
            error = found;
            console::CloseFile(handle);
            return;
        }
        block = library.read(entry.blockOffset(), entry.screenBytes);
    }
    console::CloseFile(handle);
    // option carries the request in and the entry's word out, so the request is kept first.
    const int requested = option;
    option = entry.optionWord();

    const ScreenWindow window = DecodeScreenBlock(block).window;
    const int rows = DisplayRows(console::DetectMonitor(), entry.screenRows);
    if (rows < window.bottom) {
        error = 2;
        return;
    }
    // A screen with more rows than needed stays so unless the request forces the switch.
    if (ScreenRows() < rows || requested == kSwitchRowsShadow || requested == kSwitchRowsNoShadow)
        SwitchScreenRows(rows);
    DrawScreenImage(block, colourMode, entry.effect);
    if (requested >= kSwitchRowsShadow) DrawShadow(window);
    error = 0;
}

}  // namespace forms
