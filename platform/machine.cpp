#include "platform/machine.h"

#include <cstdlib>
#include <cstdio>

#include "platform/runstate.h"

namespace platform {

namespace {
// The installed scope's machine and run.
Machine* current = nullptr;
RunState* currentRun = nullptr;
}

Machine::Machine(Backend& backend, Clock& clock) : backend_(backend), clock_(clock) {}

namespace {

constexpr int64_t kDayMs = 86'400'000;

int64_t MillisecondsSinceMidnight(const LocalTime& time) {
    return ((time.hour * 60 + time.minute) * 60 + time.second) * int64_t{1000} + time.millisecond;
}

// later - earlier across midnight, in -12 h .. +12 h.
int64_t Between(int64_t earlier, int64_t later) {
    int64_t d = (later - earlier) % kDayMs;
    if (d > kDayMs / 2) d -= kDayMs;
    if (d <= -kDayMs / 2) d += kDayMs;
    return d;
}

}  // namespace

int Machine::idleWaitMs(int64_t now) const {
    if (mouse.state().buttons != 0 || clockLate_) return kIdleWaitMs;
    const int64_t due = clockDueAt_ < 0 ? -1 : Between(now, clockDueAt_);
    return due > 0 && due < kClockPeriodMs ? static_cast<int>(due) : kClockPeriodMs;
}

void Machine::pollInput() {
    // A terminal reports Alt with the key it modifies, so Alt is held for one poll only. Letting
    // go of it is news of its own, which the bar chooses on: that look does not sleep.
    const bool altLetGo = keyboard.altDown;
    keyboard.altDown = false;
    if (idleWoke_) {
        if (video.changes() != changesBeforeSleep_) {
            clockDueAt_ = (wokeAt_ + kClockPeriodMs) % kDayMs;
            clockLate_ = false;
        } else {
            const int64_t late = clockDueAt_ < 0 ? -1 : Between(clockDueAt_, wokeAt_);
            clockLate_ = late >= 0 && late < kClockLateMs;
        }
    }
    idleWoke_ = false;
    if (backend_.pumpInput(*this, 0) || !keyboard.empty() || altLetGo) return;
    backend_.present(*this);
    changesBeforeSleep_ = video.changes();
    const bool arrived = backend_.pumpInput(*this, idleWaitMs(MillisecondsSinceMidnight(clock_.now())));
    if (!arrived) {
        idleWoke_ = true;
        wokeAt_ = MillisecondsSinceMidnight(clock_.now());
    }
}

void Machine::wait(int milliseconds) {
    backend_.present(*this);
    if (milliseconds > 0) backend_.sleep(*this, milliseconds);
}

std::vector<Note> Machine::play(std::string_view macro) {
    std::vector<Note> notes = music.play(macro);
    for (const Note& note : notes) {
        if (note.number == 0) continue;
        if (soundOn) backend_.bell();
        break;
    }
    return notes;
}

Machine& machine() {
    if (!current) {
        std::fputs("internal error: no machine installed\n", stderr);
        std::abort();
    }
    return *current;
}

bool HasMachine() { return current != nullptr; }

MachineScope::MachineScope(Backend& backend, Clock& clock)
    : machine_(std::make_unique<Machine>(backend, clock)),
      run_(std::make_unique<RunState>()),
      previous_(current),
      previousRun_(currentRun) {
    current = machine_.get();
    currentRun = run_.get();
    machine_->mouse.installed = backend.mouseAvailable();
}

MachineScope::~MachineScope() {
    machine_->backend().finish(*machine_);
    // The run ends while its machine is still installed: its parts close files and the like.
    run_->clear();
    current = previous_;
    currentRun = previousRun_;
}

RunState& run() {
    if (currentRun) return *currentRun;
    static RunState outsideAnyMachine;
    return outsideAnyMachine;
}

}  // namespace platform
