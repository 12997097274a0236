/*
 * Plays a queue of scripted input into a machine while fake time passes, so a program can run
 * without a real terminal. The script methods append events; pumpInput takes them from the front
 * and has deliver feed the machine's keyboard or mouse, and sleep pumps the same queue. The static
 * readers turn video memory back into text or an attribute, taking positions that count from 1.
 */
#include "platform/headless.h"

#include <algorithm>

#include "platform/cp437.h"

namespace platform {

HeadlessBackend::HeadlessBackend(FakeClock& clock, bool colour, bool mouse)
    : clock_(clock), colour_(colour), mouse_(mouse) {}

void HeadlessBackend::key(BiosKey key, bool alt) {
    Event event{Kind::Key, {key}};
    event.alt = alt;
    events_.push_back(event);
}

void HeadlessBackend::text(std::string_view cp437) {
    for (const char c : cp437) key(CharKey(static_cast<uint8_t>(c)));
}

void HeadlessBackend::burst(const std::vector<BiosKey>& keys) { events_.push_back(Event{Kind::Burst, keys}); }

void HeadlessBackend::mouseMove(int row, int column) {
    Event event{Kind::Motion, {}};
    event.row = row;
    event.column = column;
    events_.push_back(event);
}

void HeadlessBackend::mouseButton(int button, bool pressed, int row, int column) {
    Event event{Kind::Button, {}};
    event.button = button;
    event.pressed = pressed;
    event.row = row;
    event.column = column;
    events_.push_back(event);
}

void HeadlessBackend::wheel(int steps) {
    Event event{Kind::Wheel, {}};
    // The step count travels in the button field, and deliver reads it back from there.
    event.button = steps;
    events_.push_back(event);
}

void HeadlessBackend::click(int row, int column, int button) {
    // Press and release are separate events, so a click takes two pumps.
    mouseButton(button, true, row, column);
    mouseButton(button, false, row, column);
}

void HeadlessBackend::pause(int milliseconds) {
    Event event{Kind::Pause, {}};
    event.milliseconds = milliseconds;
    events_.push_back(event);
}

void HeadlessBackend::deliver(Machine& machine, const Event& event) {
    switch (event.kind) {
        case Kind::Key:
        case Kind::Burst:
            // The result of push is ignored: a burst of 20 keys into an empty buffer keeps the
            // first 15.
            for (const BiosKey& k : event.keys) machine.keyboard.push(k);
            if (event.alt) machine.keyboard.altDown = true;
            break;
        case Kind::Motion:
            // Scripts count cells from 1, the mouse from 0. Without a mouse the event is still
            // used up and the pump still returns true.
            if (mouse_) machine.mouse.feedMotion(event.row - 1, event.column - 1);
            break;
        case Kind::Button:
            if (mouse_) machine.mouse.feedButton(event.button, event.pressed, event.row - 1, event.column - 1);
            break;
        case Kind::Wheel:
            if (mouse_) machine.mouse.feedWheel(event.button);
            break;
        case Kind::Pause:
            break;
    }
}

bool HeadlessBackend::pumpInput(Machine& machine, int timeoutMs) {
    if (!events_.empty() && events_.front().kind == Kind::Pause) {
        // Zero means the pause has not begun, so its length is loaded here. With timeouts of 20, a
        // pause of 50 leaves 30, then 10, and ends on the third pump.
        if (pauseLeftMs_ == 0) pauseLeftMs_ = events_.front().milliseconds;
        // A poll with timeout 0 moves neither the clock nor the pause.
        const int step = timeoutMs > 0 ? std::min(timeoutMs, pauseLeftMs_) : 0;
        clock_.advanceMilliseconds(step);
        pauseLeftMs_ -= step;
        if (pauseLeftMs_ > 0) return false;
        // The pump that ends a pause goes on to deliver the event behind it, if there is one.
        events_.pop_front();
    }
    if (events_.empty()) {
        clock_.advanceMilliseconds(timeoutMs);
        // Only pumps that may wait count towards the limit; polls with timeout 0 do not.
        if (timeoutMs > 0 && ++idlePumps_ > idleLimit) throw ScriptExhausted();
        return false;
    }
    idlePumps_ = 0;
    deliver(machine, events_.front());
    events_.pop_front();
    return true;
}

void HeadlessBackend::present(const Machine&) { ++presentCount_; }

void HeadlessBackend::sleep(Machine& machine, int milliseconds) {
    // Time passes in idle steps so scripted input still arrives during a delay.
    while (milliseconds > 0) {
        const int step = std::min(milliseconds, Machine::kIdleWaitMs);
        if (!pumpInput(machine, step)) {
            if (events_.empty()) idlePumps_ = 0;  // a delay is not a program waiting for input
        }
        milliseconds -= step;
    }
}

std::string HeadlessBackend::RowText(const Machine& machine, int row) {
    std::string out;
    if (row < 1 || row > machine.video.rows()) return out;
    for (int column = 0; column < machine.video.columns(); ++column)
        AppendUtf8(out, Cp437ToUnicode(CellChar(machine.video.at(row - 1, column))));
    return out;
}

std::string HeadlessBackend::ScreenText(const Machine& machine) {
    std::string out;
    for (int row = 1; row <= machine.video.rows(); ++row) {
        if (row > 1) out += '\n';
        out += RowText(machine, row);
    }
    return out;
}

uint8_t HeadlessBackend::AttributeAt(const Machine& machine, int row, int column) {
    // Positions off the screen give 0, which a black-on-black cell would also give.
    if (!machine.video.contains(row - 1, column - 1)) return 0;
    return CellAttr(machine.video.at(row - 1, column - 1));
}

}  // namespace platform
