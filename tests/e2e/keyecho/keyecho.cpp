// Shows each key and mouse event as the program sees it, for the end-to-end tests of the terminal
// back end: row 1 the last event with its number, row 3 a sample in colour, row 25 what the
// terminal reported. q ends it; ! starts an interactive shell on a cleared screen and shows its
// exit code after it.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/command.h"
#include "platform/machine.h"
#include "platform/terminal.h"

namespace {

void Put(platform::Machine& m, int row, const std::string& text, uint8_t attribute = 0x07) {
    for (int column = 0; column < 80; ++column)
        m.video.at(row - 1, column) = platform::MakeCell(column < static_cast<int>(text.size()) ? text[column] : ' ', attribute);
}

}  // namespace

int main() {
    try {
        platform::TerminalBackend terminal;
        platform::SystemClock clock;
        platform::MachineScope scope(terminal, clock);
        platform::Machine& m = scope.get();
        m.video.cursor.visible = false;
        m.mouse.reset(25);
        Put(m, 3, "SAMPLE", 0x1E);
        Put(m, 25, "COLOUR " + std::to_string(terminal.colour()) + " MOUSE " + std::to_string(terminal.mouseAvailable()));
        int events = 0;
        for (;;) {
            m.pollInput();
            std::string line;
            if (const auto key = m.keyboard.read()) {
                if (key->character == 'q') break;
                if (key->character == '!') {
                    // As the main program does it: the shell gets a cleared screen with a line
                    // at the foot, and the program's screen comes back afterwards.
                    const std::vector<platform::Cell> saved(m.video.cells().begin(), m.video.cells().end());
                    m.video.clear(0x07);
                    Put(m, 25, "HANDED OVER", 0x02);
                    const platform::CommandResult result = platform::Shell("");
                    std::copy(saved.begin(), saved.end(), m.video.cells().begin());
                    Put(m, 2, "BACK " + std::to_string(result.started) + " " + std::to_string(result.exitCode));
                    continue;
                }
                line = "K " + std::to_string(key->character) + " " + std::to_string(key->scan) + " A" +
                       std::to_string(m.keyboard.altDown ? 1 : 0);
            }
            for (int button = 0; button < 3 && line.empty(); ++button) {
                const auto press = m.mouse.presses(button);
                const auto release = m.mouse.releases(button);
                if (press.count + release.count == 0) continue;
                line = "M " + std::to_string(button) + " P" + std::to_string(press.count) + " R" +
                       std::to_string(release.count) + " " + std::to_string(press.x) + "," + std::to_string(press.y) +
                       " B" + std::to_string(m.mouse.state().buttons);
            }
            if (line.empty()) continue;
            Put(m, 1, std::to_string(++events) + ": " + line);
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "keyecho: %s\n", e.what());
        return 1;
    }
    return 0;
}
