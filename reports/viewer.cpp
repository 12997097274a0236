/*
 * Shows a report over the whole screen and scrolls it until Esc. ShowReport builds a Viewer whose
 * loop takes one input at a time, a key first, then a click, then the wheel, changes the scroll
 * position or the message, and redraws the whole screen. The size must be taken by fit() before
 * the first draw, as the line widths and page lengths rest on it. Drawing the legend also records
 * where its items stand, which is what later turns a click into a key.
 */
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

constexpr int kWheelLines = 3;
// The fewest columns that must be left beside the identifying ones for them to stay in place.
constexpr size_t kSideRoom = 20;
constexpr const char* kMoreToTheRight = "more columns \x1A";
// Colours of the record screens: white on blue, headings cyan, totals and keys yellow.
constexpr int kBodyAttr = 0x1F, kHeadingAttr = 0x1B, kTotalAttr = 0x1E, kKeyAttr = 0x1E, kMeaningAttr = 0x13;
// Yellow on red, to set a printing message apart from the position text it replaces.
constexpr int kMessageAttr = 0x4E;

// The legend of the bottom row: each item is the key it names when clicked.
struct LegendItem {
    // Drawn side by side in two colours, which is why a meaning carries its own leading blank.
    std::string key, meaning;
    std::string press;  // what InKey would have given
};
// The arrow and function keys are two bytes, a zero and the scan code. The braces build the string
// from a list of characters, which keeps the leading zero; a plain C string would end at it. The
// order matters too: clickedKey finds an item by its index.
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

// Keeps references to the report and the setup, so both must outlive it.
class Viewer {
public:
    Viewer(const Report& report, const menus::ScreenSetup& setup)
        : report_(report), widths_(ColumnWidths(report)), setup_(setup) {
        for (const Column& column : report.columns) headings_.push_back(column.heading);
    }

    void run() {
        fit();
        console::MouseShow();
        draw();
        for (;;) {
            // A terminal made wider or narrower shows as many columns as it now has.
            if (console::DisplayColumns() != columns_) {
                fit();
                draw();
            }
            // An empty key means none was waiting. A click is turned into the same bytes a key
            // press gives, so both take the same path below.
            std::string key = console::InKey();
            if (key.empty()) key = clickedKey();
            if (key.empty()) {
                // With no key, no click and no turn of the wheel the screen is left alone, not
                // redrawn.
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
    static constexpr int kHeadingLines = 5;

    // As many columns as the display shows.
    void fit() {
        console::MouseHide();
        console::SetScreenColumns(console::DisplayColumns());
        int mode = 0, page = 0, pageSize = 0;
        // The size is read back after the mode is set, so rows_ and columns_ hold what the console
        // reports, not what was asked for.
        console::GetVideoState(mode, page, pageSize, rows_, columns_);
        // The identifying columns stay only where they leave room for others beside them.
        fixed_ = std::min(report_.fixedColumns, report_.columns.size());
        // Each column counts one more for the blank after it. Fixed columns of 8 and 30 take 40;
        // with the side room that is 60, which fits 80 columns but not 50, where fixed_ becomes 0
        // and all columns scroll.
        size_t fixedWidth = 0;
        for (size_t c = 0; c < fixed_; ++c) fixedWidth += widths_[c] + 1;
        if (fixedWidth + kSideRoom > static_cast<size_t>(columns_)) fixed_ = 0;
        // Keeps first_ from falling below fixed_, or line() would show a fixed column twice.
        first_ = std::max(first_, fixed_);
        console::MouseShow();
    }

    // On 25 rows, 5 heading lines and the legend leave 19. At least one row remains on a tiny
    // display, so a page is not zero lines.
    int bodyRows() const { return std::max(1, rows_ - kHeadingLines - 1); }
    // An empty report counts as one line, the one that says there is nothing to list.
    size_t bodyLines() const { return std::max<size_t>(report_.rows->size(), 1); }
    // The top row that puts the last line at the bottom: 50 lines on 19 rows give 31. The test
    // comes first because the subtraction is unsigned and would wrap for a short report.
    size_t lastTop() const { return bodyLines() > static_cast<size_t>(bodyRows()) ? bodyLines() - bodyRows() : 0; }

    // The fixed columns, then the others from the first one scrolled to.
    std::string line(const std::vector<std::string>& texts) const {
        std::string out;
        AppendColumns(out, report_, widths_, texts, 0, fixed_);
        // The blank parts the two groups, and is left out when either of them is empty.
        if (fixed_ > 0 && first_ < texts.size()) out += ' ';
        AppendColumns(out, report_, widths_, texts, first_, texts.size());
        return out;
    }
    // Width of the line as now scrolled, without the blank after its last column: shown columns of
    // 8, 20 and 10 give 9 + 21 + 11 - 1 = 40.
    size_t lineWidth() const {
        size_t width = 0;
        for (size_t c = 0; c < widths_.size(); ++c)
            if (c < fixed_ || c >= first_) width += widths_[c] + 1;
        return width > 0 ? width - 1 : 0;
    }
    // Decides both the note in the title line and whether the right arrow still moves, so
    // scrolling stops once the last column is in full view.
    bool moreToTheRight() const { return lineWidth() > static_cast<size_t>(columns_); }

    void move(const std::string& key) {
        // Ordinary characters are ignored here and leave even the message standing; a two-byte key
        // that the switch does not know still clears it.
        if (key.size() != 2 || key[0] != '\0') return;
        const size_t page = static_cast<size_t>(bodyRows());
        switch (static_cast<uint8_t>(key[1])) {
            // top_ is unsigned, so upward moves are tested before subtracting. With 19 rows a
            // page, PgUp goes from 25 to 6 and then to 0.
            case scan::kUp: top_ = top_ > 0 ? top_ - 1 : 0; break;
            case scan::kDown: top_ = std::min(top_ + 1, lastTop()); break;
            case scan::kPgUp: top_ = top_ > page ? top_ - page : 0; break;
            case scan::kPgDn: top_ = std::min(top_ + page, lastTop()); break;
            // Home also goes back to the first sideways column, while End changes the row alone.
            case scan::kHome: top_ = 0, first_ = fixed_; break;
            case scan::kEnd: top_ = lastTop(); break;
            case scan::kLeft: first_ = first_ > fixed_ ? first_ - 1 : fixed_; break;
            case scan::kRight:
                if (moreToTheRight()) ++first_;
                break;
            default: break;
        }
        message_.clear();
    }

    // The wheel scrolls a few lines a step; false when it was not turned.
    bool wheel() {
        const int steps = console::MouseGetWheel();
        if (steps == 0) return false;
        // Reckoned in signed numbers so that a turn past the top can go below zero and be clamped:
        // from row 2, one step up gives -1, which becomes 0.
        const long moved = static_cast<long>(top_) + static_cast<long>(steps) * kWheelLines;
        top_ = static_cast<size_t>(std::clamp<long>(moved, 0, static_cast<long>(lastTop())));
        message_.clear();
        return true;
    }

    // A printer's runtime error becomes a message and the viewer goes on. The message stays in the
    // bottom row until a scrolling key or the wheel clears it.
    void print() {
        try {
            PrintReport(report_);
            message_ = " Printed. ";
        } catch (const platform::RuntimeError& error) {
            message_ = " The printer failed (error " + std::to_string(error.code()) + "). ";
        }
    }

    void put(std::string text, int row, int attribute) const {
        // Pads or cuts to the full width, so each row overwrites what the previous drawing left
        // there and the screen need not be cleared first.
        text.resize(static_cast<size_t>(columns_), ' ');
        console::PrintAt(text, row, 1, attribute);
    }

    void draw() {
        console::MouseHide();
        // The title, the office and the range keep their place; the headings go with the rows.
        put(TitleLine(report_, static_cast<size_t>(columns_), moreToTheRight() ? kMoreToTheRight : ""), 1, setup_.barAttr);
        put(report_.office + (report_.range.empty() ? "" : "   " + report_.range), 2, kBodyAttr);
        put("", 3, kBodyAttr);
        put(line(headings_), 4, kHeadingAttr);
        put(std::string(std::min(lineWidth(), static_cast<size_t>(columns_)), kRule), 5, kHeadingAttr);
        for (int r = 0; r < bodyRows(); ++r) {
            const size_t row = top_ + static_cast<size_t>(r);
            const int at = kHeadingLines + 1 + r;
            if (row >= report_.rows->size()) {
                // Row 0 lies past the end just when the report is empty; later rows past the end
                // are drawn blank.
                put(row == 0 ? std::string(kNothingToList) : "", at, kBodyAttr);
                continue;
            }
            // Cell texts are valid until the next row is made, so each row is made and printed
            // before the following one. The two vectors are members so that their storage is
            // reused.
            ShownTexts(report_, row, cells_, texts_);
            put(line(texts_), at, report_.rows->total(row) ? kTotalAttr : kBodyAttr);
        }
        drawLegend();
        console::MouseShow();
    }

    void drawLegend() {
        legendColumns_.clear();
        int column = 1;
        put("", rows_, kBodyAttr);
        for (const auto& item : Legend()) {
            // First and last column of the item, both counted from 1 and both included. "F10
            // Print" has 9 characters and starts at column 36, so it answers to 36 through 44.
            legendColumns_.push_back({column, column + static_cast<int>(item.key.size() + item.meaning.size()) - 1});
            console::PrintAt(item.key, rows_, column, kKeyAttr);
            console::PrintAt(item.meaning, rows_, column + static_cast<int>(item.key.size()), kMeaningAttr);
            column += static_cast<int>(item.key.size() + item.meaning.size()) + 2;
        }
        // The last line in view, counted from 1; on the last page it is the report's own end.
        const size_t shownTo = std::min(bodyLines(), top_ + static_cast<size_t>(bodyRows()));
        std::string where = message_;
        if (where.empty()) {
            where = std::to_string(top_ + 1) + "-" + std::to_string(shownTo) + " of " + std::to_string(bodyLines());
            // "Lines" where it leaves a blank after the legend.
            if (column + 6 + static_cast<int>(where.size()) <= columns_) where = "Lines " + where;
        }
        console::PrintAt(where, rows_, columns_ - static_cast<int>(where.size()) + 1,
                         message_.empty() ? kBodyAttr : kMessageAttr);
    }

    // A click on a legend item: the key it names.
    std::string clickedKey() {
        int status = 0, count = 0, x = 0, y = 0;
        console::MouseGetPresses(1, status, count, x, y);
        if (count == 0) return {};
        // The mouse reports in units of 8 to a character cell, from 0, while screen places count
        // from 1: x = 280 gives column 36.
        const int row = y / 8 + 1, column = x / 8 + 1;
        if (row != rows_) return {};
        // The columns are those of the last drawing, stored in the legend's order, so one index
        // serves both lists.
        for (size_t k = 0; k < legendColumns_.size(); ++k)
            if (column >= legendColumns_[k].first && column <= legendColumns_[k].second) return Legend()[k].press;
        return {};
    }

    const Report& report_;
    // Measured once over the whole report, so columns do not change width while rows scroll.
    const std::vector<size_t> widths_;
    std::vector<std::string> headings_;
    const menus::ScreenSetup& setup_;
    int rows_ = 25, columns_ = 80;
    size_t fixed_ = 0;  // the columns that stay in place
    // Kept at fixed_ or above by fit() and move().
    size_t first_ = 0;  // the first of the others shown
    size_t top_ = 0;
    // When not empty, takes the place of the line numbers in the bottom row.
    std::string message_;
    std::vector<std::pair<int, int>> legendColumns_;
    std::vector<Cell> cells_;
    std::vector<std::string> texts_;
};

}  // namespace

void ShowReport(const Report& report, const menus::ScreenSetup& setup) { Viewer(report, setup).run(); }

}  // namespace reports
