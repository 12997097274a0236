#pragma once
// A headless machine with a patterned screen, the colour scheme and a mouse.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "menus/pulldown.h"
#include "menus/screensetup.h"
#include "platform/cp437.h"
#include "platform/headless.h"

namespace menus {

class MenuScreen : public ::testing::Test {
protected:
    MenuScreen() : backend(clock), scope(backend, clock), machine(scope.get()) {
        int present = 0;
        console::MouseReset(present);
        setup.adapter = static_cast<int16_t>(console::DetectMonitor());
        FillScreenSetup(setup, true);
        setup.mousePresent = static_cast<int16_t>(present);
        // Every cell differs from its neighbours, so a restore that misses one shows.
        auto& video = machine.video;
        for (int r = 0; r < video.rows(); ++r)
            for (int c = 0; c < video.columns(); ++c)
                video.at(r, c) = platform::MakeCell(static_cast<uint8_t>('a' + (r * 7 + c) % 26),
                                                    static_cast<uint8_t>(1 + (r + c) % 7));
        backend.idleLimit = 2000;
    }

    std::vector<platform::Cell> Snapshot() const {
        const auto cells = machine.video.cells();
        return {cells.begin(), cells.end()};
    }
    // The glyphs of row, columns column..column + length - 1 (1-based), as UTF-8.
    std::string Glyphs(int row, int column, int length) const {
        std::string out;
        for (int c = column; c < column + length; ++c)
            platform::AppendUtf8(out, platform::Cp437ToUnicode(platform::CellChar(machine.video.at(row - 1, c - 1))));
        return out;
    }
    // True when every cell outside the rectangle (1-based, inclusive) is as in the snapshot.
    bool SameOutside(const std::vector<platform::Cell>& before, int top, int left, int bottom, int right) const {
        const auto& video = machine.video;
        for (int r = 1; r <= video.rows(); ++r)
            for (int c = 1; c <= video.columns(); ++c) {
                const bool inside = r >= top && r <= bottom && c >= left && c <= right;
                if (!inside && video.at(r - 1, c - 1) != before[static_cast<size_t>((r - 1) * 80 + c - 1)]) return false;
            }
        return true;
    }
    int Attr(int row, int column) const { return platform::CellAttr(machine.video.at(row - 1, column - 1)); }
    // True when every cell of the row range has the attribute.
    bool Painted(int row, int first, int last, int attribute) const {
        for (int c = first; c <= last; ++c)
            if (Attr(row, c) != attribute) return false;
        return true;
    }

    platform::FakeClock clock;
    platform::HeadlessBackend backend;
    platform::MachineScope scope;
    platform::Machine& machine;
    ScreenSetup setup;
};

// A list box (vertical menu or lookup list) opened, polled and closed through one Poll.
class ListScreen : public MenuScreen {
protected:
    virtual void Poll() = 0;
    std::vector<platform::Cell> Open(int row, int column) {
        auto before = Snapshot();
        console::Locate(row, column);
        state = action::kOpen;
        Poll();
        return before;
    }
    void Close() {
        state = action::kClose;
        Poll();
    }
    void Press(platform::BiosKey k) {
        backend.key(k);
        Poll();
    }

    std::vector<std::string> items;
    int16_t current = 1, bottomLimit = 0, state = action::kOpen;
    std::string key;
};

inline platform::BiosKey Scan(uint8_t code) { return platform::ExtendedKey(code); }

}  // namespace menus
