#include "reports/viewer.h"

#include <algorithm>

#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "platform/errors.h"
#include "platform/keyboard.h"
#include "reports/output.h"

namespace reports {
namespace {

namespace scan = platform::scan;

constexpr int kColumns = 80;
constexpr int kSideStep = 20;
constexpr int kWheelLines = 3;
// Colours of the record screens: white on blue, headings cyan, totals and keys yellow.
constexpr int kBodyAttr = 0x1F, kHeadingAttr = 0x1B, kTotalAttr = 0x1E, kKeyAttr = 0x1E, kMeaningAttr = 0x13;
constexpr int kMessageAttr = 0x4E;

// The legend of the bottom row: each item is the key it names when clicked.
struct LegendItem {
    std::string key, meaning;
    std::string press;  // what InKey would have given
};
const std::vector<LegendItem>& Legend() {
    static const std::vector<LegendItem> items = {
        {"\x18", "", std::string{'\0', static_cast<char>(scan::kUp)}},
        {"\x19", "", std::string{'\0', static_cast<char>(scan::kDown)}},
        {"\x1B", "", std::string{'\0', static_cast<char>(scan::kLeft)}},
        {"\x1A", "", std::string{'\0', static_cast<char>(scan::kRight)}},
        {"PgUp", "", std::string{'\0', static_cast<char>(scan::kPgUp)}},
        {"PgDn", "", std::string{'\0', static_cast<char>(scan::kPgDn)}},
        {"Home", "", std::string{'\0', static_cast<char>(scan::kHome)}},
        {"End", "", std::string{'\0', static_cast<char>(scan::kEnd)}},
        {"F10", " Print", std::string{'\0', static_cast<char>(scan::kF10)}},
        {"Esc", " Done", std::string(1, static_cast<char>(platform::ascii::kEsc))},
    };
    return items;
}

class Viewer {
public:
    Viewer(const Report& report, const menus::ScreenSetup& setup)
        : report_(report), text_(RenderText(report, kColumns)), setup_(setup) {
        int mode = 0, page = 0, pageSize = 0, columns = 0;
        console::GetVideoState(mode, page, pageSize, rows_, columns);
        for (size_t k = 0; k < text_.lines.size(); ++k)
            if (k >= text_.headingLines) widest_ = std::max(widest_, text_.lines[k].size());
        for (size_t k = 0; k < text_.headingLines; ++k) widest_ = std::max(widest_, text_.lines[k].size());
    }

    void run() {
        console::MouseShow();
        draw();
        for (;;) {
            std::string key = console::InKey();
            if (key.empty()) key = clickedKey();
            if (key.empty()) {
                if (!wheel()) continue;
            } else if (key.size() == 1 && key[0] == static_cast<char>(platform::ascii::kEsc)) {
                break;
            } else if (key.size() == 2 && key[1] == static_cast<char>(scan::kF10)) {
                print();
            } else {
                move(key);
            }
            draw();
        }
        console::MouseHide();
    }

private:
    int bodyRows() const { return std::max(1, rows_ - static_cast<int>(text_.headingLines) - 1); }
    size_t bodyLines() const { return text_.lines.size() - text_.headingLines; }
    size_t lastTop() const { return bodyLines() > static_cast<size_t>(bodyRows()) ? bodyLines() - bodyRows() : 0; }

    void move(const std::string& key) {
        if (key.size() != 2 || key[0] != '\0') return;
        const size_t page = static_cast<size_t>(bodyRows());
        switch (static_cast<uint8_t>(key[1])) {
            case scan::kUp: top_ = top_ > 0 ? top_ - 1 : 0; break;
            case scan::kDown: top_ = std::min(top_ + 1, lastTop()); break;
            case scan::kPgUp: top_ = top_ > page ? top_ - page : 0; break;
            case scan::kPgDn: top_ = std::min(top_ + page, lastTop()); break;
            case scan::kHome: top_ = 0, left_ = 0; break;
            case scan::kEnd: top_ = lastTop(); break;
            case scan::kLeft: left_ = left_ > kSideStep ? left_ - kSideStep : 0; break;
            case scan::kRight:
                if (widest_ > static_cast<size_t>(kColumns)) left_ = std::min(left_ + kSideStep, widest_ - kColumns);
                break;
            default: break;
        }
        message_.clear();
    }

    // The wheel scrolls a few lines a step; false when it was not turned.
    bool wheel() {
        const int steps = console::MouseGetWheel();
        if (steps == 0) return false;
        const long moved = static_cast<long>(top_) + static_cast<long>(steps) * kWheelLines;
        top_ = static_cast<size_t>(std::clamp<long>(moved, 0, static_cast<long>(lastTop())));
        message_.clear();
        return true;
    }

    void print() {
        try {
            PrintReport(report_);
            message_ = " Printed. ";
        } catch (const platform::RuntimeError& error) {
            message_ = " The printer failed (error " + std::to_string(error.code()) + "). ";
        }
    }

    std::string visible(const std::string& line) const {
        std::string part = left_ < line.size() ? line.substr(left_, kColumns) : std::string();
        return part + std::string(kColumns - part.size(), ' ');
    }

    void draw() {
        console::MouseHide();
        // The title line keeps its place; the headings move sideways with the rows.
        for (size_t k = 0; k < text_.headingLines; ++k) {
            const std::string& line = text_.lines[k];
            const std::string shown = k < 2 ? line.substr(0, kColumns) + std::string(kColumns - std::min<size_t>(kColumns, line.size()), ' ')
                                            : visible(line);
            console::PrintAt(shown, static_cast<int>(k) + 1, 1, k == 0 ? setup_.barAttr : k < 3 ? kBodyAttr : kHeadingAttr);
        }
        for (int r = 0; r < bodyRows(); ++r) {
            const size_t index = text_.headingLines + top_ + static_cast<size_t>(r);
            const bool exists = index < text_.lines.size();
            console::PrintAt(exists ? visible(text_.lines[index]) : std::string(kColumns, ' '),
                             static_cast<int>(text_.headingLines) + 1 + r, 1,
                             exists && text_.total[index] ? kTotalAttr : kBodyAttr);
        }
        drawLegend();
        console::MouseShow();
    }

    void drawLegend() {
        legendColumns_.clear();
        int column = 1;
        console::PrintAt(std::string(kColumns, ' '), rows_, 1, kBodyAttr);
        for (const auto& item : Legend()) {
            legendColumns_.push_back({column, column + static_cast<int>(item.key.size() + item.meaning.size()) - 1});
            console::PrintAt(item.key, rows_, column, kKeyAttr);
            console::PrintAt(item.meaning, rows_, column + static_cast<int>(item.key.size()), kMeaningAttr);
            column += static_cast<int>(item.key.size() + item.meaning.size()) + 2;
        }
        const size_t shownTo = std::min(bodyLines(), top_ + static_cast<size_t>(bodyRows()));
        const std::string where = message_.empty()
                                      ? "Lines " + std::to_string(bodyLines() == 0 ? 0 : top_ + 1) + "-" +
                                            std::to_string(shownTo) + " of " + std::to_string(bodyLines())
                                      : message_;
        console::PrintAt(where, rows_, kColumns - static_cast<int>(where.size()) + 1,
                         message_.empty() ? kBodyAttr : kMessageAttr);
    }

    // A click on a legend item: the key it names.
    std::string clickedKey() {
        int status = 0, count = 0, x = 0, y = 0;
        console::MouseGetPresses(1, status, count, x, y);
        if (count == 0) return {};
        const int row = y / 8 + 1, column = x / 8 + 1;
        if (row != rows_) return {};
        for (size_t k = 0; k < legendColumns_.size(); ++k)
            if (column >= legendColumns_[k].first && column <= legendColumns_[k].second) return Legend()[k].press;
        return {};
    }

    const Report& report_;
    TextReport text_;
    const menus::ScreenSetup& setup_;
    int rows_ = 25;
    size_t top_ = 0, left_ = 0, widest_ = 0;
    std::string message_;
    std::vector<std::pair<int, int>> legendColumns_;
};

}  // namespace

void ShowReport(const Report& report, const menus::ScreenSetup& setup) { Viewer(report, setup).run(); }

}  // namespace reports
