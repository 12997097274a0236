// The message window of help texts and refused values: framed, centred, with a drop shadow,
// and the screen under it put back when it closes.
#include <algorithm>

#include "console/video.h"
#include "forms/formedit_session.h"

namespace forms::formedit {

namespace {

// Lays a message out in lines, saves the screen cells the box and its shadow will cover, and draws
// over them; closing writes those cells back. The caller's MessageWindow carries the rectangle and
// cells between the two calls. Its saved cells also mark it as open, so they must be taken before
// drawing and dropped after restoring.
constexpr size_t kLineLimit = 64;
constexpr int kShadowAttr = 8;
constexpr int kMonoAttr = 112, kFrameAttr = 49, kTextAttr = 48;

int ScreenRows() {
    int mode = 0, page = 0, pageSize = 0, rows = 0, columns = 0;
    console::GetVideoState(mode, page, pageSize, rows, columns);
    return rows;
}

}  // namespace

// Empty text still gives one empty line, so a window has at least one row.
std::vector<std::string> SplitMessage(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t cr = text.find('\r', start);
        std::string line = text.substr(start, cr == std::string::npos ? std::string::npos : cr - start);
        while (line.size() > kLineLimit) {
            // The search includes index 64, so a blank right after 64 characters still allows a
            // full line.
            const size_t blank = line.rfind(' ', kLineLimit);
            const size_t cut = blank == std::string::npos || blank == 0 ? kLineLimit : blank;
            lines.push_back(line.substr(0, cut));
            // The blank at a break is dropped; a word cut at the limit loses nothing.
            line.erase(0, blank == cut ? cut + 1 : cut);
        }
        lines.push_back(line);
        if (cr == std::string::npos) return lines;
        start = cr + 1;
    }
}

void OpenMessageWindow(MessageWindow& window, const std::string& text, int cursorRow, int fieldRow, bool monochrome) {
    // An open window must go first, or its cells would be saved as the screen beneath.
    CloseMessageWindow(window);
    const std::vector<std::string> lines = SplitMessage(text);
    size_t longest = 1;
    for (const std::string& line : lines) longest = std::max(longest, line.size());
    const int width = static_cast<int>(longest) + 2;
    const int height = static_cast<int>(lines.size()) + 2;
    const int screenRows = ScreenRows();
    // A width of 20 gives columns 30 to 49.
    const int left = std::clamp(40 - width / 2, 1, std::max(1, 81 - width));
    const int right = left + width - 1;
    // Below the cursor when the box and its shadow fit there, else above the field.
    int top = cursorRow + 1;
    // With 25 rows, cursor and field on row 20 and height 5, 21 + 5 is too far down; top becomes
    // 14 and the shadow ends on row 19, just above the field.
    if (top + height > screenRows) top = std::max(1, fieldRow - 1 - height);
    const int bottom = top + height - 1;

    window.top = top;
    window.left = left;
    window.bottom = std::min(bottom + 1, screenRows);
    window.right = std::min(right + 2, 80);
    window.saved.assign(static_cast<size_t>(window.bottom - window.top + 1) * (window.right - window.left + 1), 0);
    console::SaveArea(window.top, window.left, window.bottom, window.right, window.saved);

    const int frameAttr = monochrome ? kMonoAttr : kFrameAttr;
    const int textAttr = monochrome ? kMonoAttr : kTextAttr;
    console::DrawFrame(top, left, bottom, right, 1, frameAttr);
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        // Padding makes each line cover the old screen across the whole box.
        line.resize(longest, ' ');
        console::PrintAt(line, top + 1 + static_cast<int>(i), left + 1, textAttr);
    }
    console::PaintArea(top + 1, right + 1, bottom + 1, right + 2, kShadowAttr);
    console::PaintArea(bottom + 1, left + 2, bottom + 1, right, kShadowAttr);
}

void CloseMessageWindow(MessageWindow& window) {
    if (!window.open()) return;
    console::RestoreArea(window.top, window.left, window.bottom, window.right, window.saved);
    window.saved.clear();
}

}  // namespace forms::formedit
