#pragma once
// A headless machine for the console tests, and plain reads of its video memory.
#include <string>

#include "console/video.h"
#include "platform/headless.h"

namespace console::testing {

struct Screen {
    explicit Screen(bool colour = true, bool mouse = true)
        : backend(clock, colour, mouse), scope(backend, clock), machine(scope.get()) {}

    // Characters of row `row` from `column`, `length` of them (1-based).
    std::string chars(int row, int column, int length) const {
        std::string out;
        for (int c = column; c < column + length; ++c) out += static_cast<char>(platform::CellChar(cell(row, c)));
        return out;
    }
    int attr(int row, int column) const { return platform::CellAttr(cell(row, column)); }
    platform::Cell cell(int row, int column) const { return machine.video.at(row - 1, column - 1); }
    // Fills the screen with a pattern whose every cell differs from its neighbours.
    void pattern() {
        for (int r = 0; r < machine.video.rows(); ++r)
            for (int c = 0; c < 80; ++c)
                machine.video.at(r, c) = platform::MakeCell(static_cast<uint8_t>('A' + (r + c) % 26),
                                                            static_cast<uint8_t>((r * 80 + c) % 256));
    }

    platform::FakeClock clock;
    platform::HeadlessBackend backend;
    platform::MachineScope scope;
    platform::Machine& machine;
};

}  // namespace console::testing
