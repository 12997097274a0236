#include "forms/scrndisp_effects.h"

#include <algorithm>
#include <random>

#include "console/timing.h"
#include "console/video.h"

namespace forms {

namespace {

constexpr int kColumns = platform::VideoMemory::kColumns;
// A whole transition takes about 320 delay units of 1.25 ms: 0.4 seconds.
constexpr int kTransitionUnits = 320;

class Stepper {
public:
    Stepper(int rows, const std::vector<platform::Cell>& old, const std::vector<platform::Cell>& target)
        : rows_(rows), old_(old), target_(target), frame_(old), calibration_(console::CalibrateDelay()) {}

    int rows() const { return rows_; }
    // 1-based row and column.
    platform::Cell& frame(int row, int column) { return frame_[Index(row, column)]; }
    platform::Cell old(int row, int column) const { return old_[Index(row, column)]; }
    platform::Cell target(int row, int column) const { return target_[Index(row, column)]; }
    void reveal(int row, int column) { frame(row, column) = target(row, column); }
    void revealColumn(int column) {
        for (int row = 1; row <= rows_; ++row) reveal(row, column);
    }
    void show() { console::RestoreArea(1, 1, rows_, kColumns, frame_); }
    void pause(int units) { console::Delay(units, calibration_); }
    // Shows the frame and waits this step's share of the whole transition.
    void step(int steps) {
        show();
        pause(kTransitionUnits / std::max(steps, 1));
    }

private:
    static size_t Index(int row, int column) {
        return static_cast<size_t>(row - 1) * kColumns + static_cast<size_t>(column - 1);
    }
    int rows_;
    const std::vector<platform::Cell>& old_;
    const std::vector<platform::Cell>& target_;
    std::vector<platform::Cell> frame_;
    int32_t calibration_;
};

// Opens from the centre column outward, the old screen sliding apart.
void OpenFromCentre(Stepper& s) {
    constexpr int kSteps = 39, kHalf = kColumns / 2;
    for (int k = 1; k <= kSteps; ++k) {
        for (int row = 1; row <= s.rows(); ++row) {
            for (int column = 1; column <= kColumns; ++column) {
                if (column > kHalf - k && column <= kHalf + k) s.frame(row, column) = s.target(row, column);
                else if (column <= kHalf - k) s.frame(row, column) = s.old(row, column + k);
                else s.frame(row, column) = s.old(row, column - k);
            }
        }
        s.step(kSteps);
    }
}

// Cells replaced in an interleaved 4 × 4 pattern, one offset of the pattern per step.
void Dissolve(Stepper& s) {
    static constexpr int kOffsets[16] = {0, 10, 5, 15, 2, 8, 7, 13, 1, 11, 4, 14, 3, 9, 6, 12};
    for (const int offset : kOffsets) {
        for (int row = 1 + offset / 4; row <= s.rows(); row += 4)
            for (int column = 1 + offset % 4; column <= kColumns; column += 4) s.reveal(row, column);
        s.step(16);
    }
}

// Rectangles centred on the window, growing to its size.
void GrowFromCentre(Stepper& s, const ScreenWindow& window) {
    const int halfWidth = (window.width() + 1) / 2, halfHeight = (window.height() + 1) / 2;
    const int centreRow = (window.top + window.bottom) / 2, centreColumn = (window.left + window.right) / 2;
    const int steps = std::max(halfWidth, 1);
    for (int k = 1; k <= steps; ++k) {
        const int rowsOut = (k * halfHeight + steps - 1) / steps;
        const int top = std::max({centreRow - rowsOut + 1, window.top, 1});
        const int bottom = std::min({centreRow + rowsOut, window.bottom, s.rows()});
        const int left = std::max({centreColumn - k + 1, window.left, 1});
        const int right = std::min({centreColumn + k, window.right, kColumns});
        for (int row = top; row <= bottom; ++row)
            for (int column = left; column <= right; ++column) s.reveal(row, column);
        s.step(steps);
    }
}

// The new image slides in over the rows, from above (down) or from below.
void ScrollIn(Stepper& s, bool down) {
    const int rows = s.rows(), steps = rows - 1;
    for (int k = 1; k <= steps; ++k) {
        for (int row = 1; row <= rows; ++row) {
            for (int column = 1; column <= kColumns; ++column) {
                platform::Cell cell;
                if (down) cell = row <= k ? s.target(rows - k + row, column) : s.old(row - k, column);
                else cell = row > rows - k ? s.target(row - (rows - k), column) : s.old(row + k, column);
                s.frame(row, column) = cell;
            }
        }
        s.step(steps);
    }
}

// The new image slides in over the columns, two per step, from the left or from the right.
void SlideIn(Stepper& s, bool fromLeft) {
    constexpr int kSteps = kColumns / 2;
    for (int k = 1; k <= kSteps; ++k) {
        const int shown = 2 * k;
        for (int row = 1; row <= s.rows(); ++row) {
            for (int column = 1; column <= kColumns; ++column) {
                platform::Cell cell;
                if (fromLeft) cell = column <= shown ? s.target(row, column + kColumns - shown) : s.old(row, column - shown);
                else cell = column > kColumns - shown ? s.target(row, column - (kColumns - shown)) : s.old(row, column + shown);
                s.frame(row, column) = cell;
            }
        }
        s.step(kSteps);
    }
}

// One column per step with a short random pause.
void Sweep(Stepper& s) {
    std::minstd_rand random(kColumns);
    std::uniform_int_distribution<int> pause(0, 2 * kTransitionUnits / (kColumns - 1));
    for (int column = 1; column < kColumns; ++column) {
        s.revealColumn(column);
        s.show();
        s.pause(pause(random));
    }
}

// Ten steps, each copying every tenth column, a timer tick apart.
void VenetianBlind(Stepper& s) {
    for (int k = 0; k < 10; ++k) {
        for (int column = k + 1; column <= kColumns; column += 10) s.revealColumn(column);
        s.show();
        console::WaitTicks(1);
    }
}

// Two columns per step as fast as the screen takes them.
void Wipe(Stepper& s) {
    for (int column = 1; column < kColumns; column += 2) {
        s.revealColumn(column);
        s.revealColumn(column + 1);
        s.show();
    }
}

}  // namespace

void RunTransition(int effect, int rows, const ScreenWindow& window, const std::vector<platform::Cell>& old,
                   const std::vector<platform::Cell>& target) {
    Stepper s(rows, old, target);
    switch (effect) {
        case 2: return OpenFromCentre(s);
        case 3: return Dissolve(s);
        case 4: return GrowFromCentre(s, window);
        case 5: return ScrollIn(s, true);
        case 6: return SlideIn(s, true);
        case 7: return SlideIn(s, false);
        case 8: return ScrollIn(s, false);
        case 9: return Sweep(s);
        case 10: return VenetianBlind(s);
        case 11: return Wipe(s);
        default: return;
    }
}

}  // namespace forms
