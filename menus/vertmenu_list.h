#pragma once
// The scrolling list box that VerticalMenu and LookupList share: geometry, drawing, keys and
// the mouse capture. Each of them keeps one box with its own style.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "menus/screensetup.h"
#include "platform/video.h"

namespace menus::detail {

// The widest entries whose box still fits from column 1 to column 80.
constexpr int kMaxListWidth = 76;

struct ListStyle {
    bool lookupTitle;        // " LOOKUP " in the top line
    bool separators;         // entries beginning with character 196 are lines, never current
    bool startAtTop;         // a current entry below the window opens on the window's top row
    bool bracketSearch;      // an entry beginning with "[" is found by its third character
    bool rightDoubleClick;   // Esc needs two right presses; otherwise Esc while the button is held
    bool cellHeightExactDos10;  // the 7-pixel cell height needs DOS 10.00 exactly, not 10 or later
    uint8_t mark;            // position mark on the scroll bar
    double (*now)();         // clock of the repeats and double clicks
    double day;              // the clock's count at midnight
    double repeatDelay;      // from the press to the second repeated step
    double repeatEvery;
    double doubleClick;
};

class ListBox {
public:
    explicit ListBox(const ListStyle& style) : style_(style) {}

    // One call of the list: items[0] is entry 1, count the number of entries.
    void Run(std::span<const std::string> items, int count, int16_t& current, int width, int16_t& bottomLimit,
             std::string& key, int16_t& action, const ScreenSetup& colours);

private:
    enum class Grip { None, Mark, Bar };

    void open(int width, int16_t& bottomLimit);
    void close();
    void draw();
    void redrawEntries();
    void highlight();
    void showCurrent();
    void poll(std::string& key, int16_t& action);
    void applyKey(const std::string& key, int16_t& action);
    void mouseStep(std::string& key);
    void capture();
    void freePointer();
    void held(int row, int column, std::string& made);
    void released(int row, int column, std::string& made);
    void dragMark(int row);
    void repeat(uint8_t scan, bool onArrow, std::string& made);
    void letterSearch(char key);
    void step(int direction);
    void page(int direction);
    void settle(int direction);

    const std::string& entry(int i) const;
    bool separator(int i) const;
    int entryAt(int row) const;  // entry under a window row, 0 past the entries
    bool insideBox(int row, int column) const;
    double elapsed(double since) const;

    ListStyle style_;
    std::span<const std::string> items_;
    const ScreenSetup* colours_ = nullptr;

    bool open_ = false;
    int rows_ = 25;
    int top_ = 0, left_ = 0, bottom_ = 0, right_ = 0;
    int width_ = 0, count_ = 0, visible_ = 0, offset_ = 0;
    bool scrollBar_ = false;
    int current_ = 0;
    std::vector<platform::Cell> saved_;
    int savedTop_ = 0, savedLeft_ = 0, savedBottom_ = 0, savedRight_ = 0;
    int drawnOffset_ = 0, highlightRow_ = 0, markRow_ = 0;

    std::string mouseState_;
    int cellHeight_ = 8;
    bool captured_ = false;
    Grip grip_ = Grip::None;
    int lastRow_ = 0;
    uint8_t repeating_ = 0;  // scan code being repeated, 0 for none
    double repeatSince_ = 0, repeatWait_ = 0;
    bool clickPending_ = false;
    double clickTime_ = 0;
    int clickEntry_ = 0;
    bool handedBack_ = false;
    bool rightPending_ = false;
    double rightTime_ = 0;
};

}  // namespace menus::detail
