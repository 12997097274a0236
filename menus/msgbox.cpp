#include "menus/msgbox.h"

#include <algorithm>
#include <vector>

#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "platform/runstate.h"
#include "platform/video.h"

namespace menus {

namespace {

constexpr int kColumns = 80;
constexpr int kShadowAttr = 8;
constexpr size_t kMaxLines = 23;
constexpr int kLastFrameRow = 24;
// The widest text whose box and shadow fit across the screen.
constexpr int kMaxWidth = kColumns - 6;

struct OpenBox {
    bool open = false;
    int top = 0, bottom = 0;
    std::vector<platform::Cell> saved;
};

OpenBox& Box() { return platform::run().part<OpenBox>(); }

// Lines of at most width characters, broken at the last blank that fits; blanks at the start
// of a line are skipped, and a word longer than the width is cut at the width.
std::vector<std::string> Wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    const size_t length = text.size(), w = static_cast<size_t>(width);
    size_t p = 0;
    while (lines.size() < kMaxLines) {
        while (p < length && text[p] == ' ') ++p;
        if (p >= length) break;
        const size_t e = p + w;  // the character just past a full line
        if (e >= length) {
            lines.push_back(text.substr(p));
            break;
        }
        size_t blank = e;
        while (blank > p && text[blank] != ' ') --blank;
        if (blank == p) {
            lines.push_back(text.substr(p, w));
            p = e;
        } else {
            lines.push_back(text.substr(p, blank - p));
            p = blank + 1;
        }
    }
    return lines;
}

void Close() {
    OpenBox& box = Box();
    if (!box.open) return;
    console::RestoreArea(box.top, 1, box.bottom + 1, kColumns, box.saved);
    box.saved.clear();
    box.open = false;
}

}  // namespace

void MessageBox(const std::string& text, int width, const ScreenSetup& colours) {
    OpenBox& box = Box();
    // A box opened over an open one first puts back what the old one covered.
    Close();
    if (text.empty()) return;
    width = std::clamp(width, 1, kMaxWidth);
    std::vector<std::string> lines = Wrap(text, width);
    // The box keeps its bottom frame on row 24 at the lowest, moving up when it must.
    const int fitting = kLastFrameRow - 2;
    if (static_cast<int>(lines.size()) > fitting) lines.resize(static_cast<size_t>(fitting));
    const int count = static_cast<int>(lines.size());
    const int top = std::min(console::CursorRow(), kLastFrameRow - count - 1);
    const int bottom = top + count + 1;

    box.saved.assign(static_cast<size_t>(bottom - top + 2) * kColumns, platform::Cell{});
    console::SaveArea(top, 1, bottom + 1, kColumns, box.saved);
    box.top = top;
    box.bottom = bottom;
    box.open = true;

    const int left = 40 - (width + 4) / 2;
    const std::string rule(static_cast<size_t>(width + 2), '\xCD');
    const std::string inside = "\xBA" + std::string(static_cast<size_t>(width + 2), ' ') + "\xBA";
    console::MouseHide();
    console::PrintAt("\xC9" + rule + "\xBB", top, left, colours.frameAttr);
    for (int k = 1; k <= count; ++k) {
        console::PrintAt(inside, top + k, left, colours.frameAttr);
        console::PrintAt(lines[static_cast<size_t>(k - 1)], top + k, left + 2, colours.textAttr);
    }
    console::PrintAt("\xC8" + rule + "\xBC", bottom, left, colours.frameAttr);
    console::MouseShow();
    console::PaintArea(top + 1, left + width + 4, bottom, left + width + 5, kShadowAttr);
    console::PaintArea(bottom + 1, left + 2, bottom + 1, left + width + 5, kShadowAttr);
}

}  // namespace menus
