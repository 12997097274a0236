#pragma once
// The headless back end: scripted input, a fake clock, and the screen readable as text.
#include <deque>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/machine.h"

namespace platform {

// Thrown when the program keeps waiting for input after the script has run out, so that a test
// of a modal loop fails instead of hanging.
struct ScriptExhausted : std::runtime_error {
    ScriptExhausted() : std::runtime_error("headless input script exhausted") {}
};

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(FakeClock& clock, bool colour = true, bool mouse = true);

    // Script. Each queued event is delivered by one pump of input, as if typed one at a time.
    void key(BiosKey key, bool alt = false);
    void text(std::string_view cp437);          // one key per character
    void burst(const std::vector<BiosKey>& keys);  // several keys arriving in one pump
    void mouseMove(int row, int column);         // 1-based screen cell
    void mouseButton(int button, bool pressed, int row, int column);  // button 0 left, 1 right
    void click(int row, int column, int button = 0);
    void wheel(int steps);                       // steps down the page (negative: up)
    void pause(int milliseconds);                // the script waits before its next event
    bool scriptDone() const { return events_.empty(); }
    void clearScript() { events_.clear(); }  // what a run that ended early left unread

    // Idle pumps allowed after the script has run out before ScriptExhausted is thrown.
    int idleLimit = 100000;

    // The screen as last presented (or as video memory now).
    static std::string RowText(const Machine& machine, int row);  // 1-based, UTF-8, a glyph a column
    static std::string ScreenText(const Machine& machine);        // rows joined by '\n'
    static uint8_t AttributeAt(const Machine& machine, int row, int column);  // 1-based
    int presentCount() const { return presentCount_; }

    bool colour() const override { return colour_; }
    bool mouseAvailable() const override { return mouse_; }
    int displayColumns() const override { return columns; }
    int columns = VideoMemory::kColumns;  // of the display a test pretends
    bool pumpInput(Machine& machine, int timeoutMs) override;
    void present(const Machine& machine) override;
    void sleep(Machine& machine, int milliseconds) override;
    void bell() override { ++bells; }
    void suspend() override { ++suspends; }
    void resume(Machine&) override { ++resumes; }
    int bells = 0;
    int suspends = 0, resumes = 0;

private:
    enum class Kind { Key, Burst, Motion, Button, Wheel, Pause };
    struct Event {
        Kind kind;
        std::vector<BiosKey> keys;
        bool alt = false;
        int button = 0;
        bool pressed = false;
        int row = 0, column = 0;
        int milliseconds = 0;
    };
    void deliver(Machine& machine, const Event& event);

    FakeClock& clock_;
    bool colour_;
    bool mouse_;
    std::deque<Event> events_;
    int pauseLeftMs_ = 0;
    int idlePumps_ = 0;
    int presentCount_ = 0;
};

}  // namespace platform
