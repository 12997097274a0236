#pragma once
// The machine the program runs on: video memory, keyboard buffer, mouse driver and clock,
// shown and fed by one back end (a real terminal, or the headless twin used by tests).
#include <memory>

#include "platform/clock.h"
#include "platform/keyboard.h"
#include "platform/mouse.h"
#include "platform/music.h"
#include "platform/video.h"

namespace platform {

class RunState;

class Machine;

class Backend {
public:
    virtual ~Backend() = default;
    // Display as detection sees it: colour, or a monochrome adapter.
    virtual bool colour() const = 0;
    // Whether mouse reports arrive, i.e. whether a mouse driver would answer its reset.
    virtual bool mouseAvailable() const = 0;
    // The columns the display shows, for a program that would use a wide text mode.
    virtual int displayColumns() const { return VideoMemory::kColumns; }
    // Moves waiting input into the keyboard buffer and the mouse driver. When nothing is waiting,
    // sleeps up to timeoutMs for something to arrive (a back end may wake earlier for work of its
    // own, such as a frame put off or a key sequence to settle). True when anything arrived.
    virtual bool pumpInput(Machine& machine, int timeoutMs) = 0;
    // Shows video memory, the text cursor and the mouse pointer.
    virtual void present(const Machine& machine) = 0;
    // Lets time pass (delays, transitions), taking input meanwhile.
    virtual void sleep(Machine& machine, int milliseconds) = 0;
    virtual void bell() {}
    // Around a child program: give the terminal back, then take it again.
    virtual void suspend() {}
    virtual void resume(Machine& /*machine*/) {}
    // The program ends: what the screen shows stays on the terminal, as a DOS program left it.
    virtual void finish(const Machine& /*machine*/) {}
};

class Machine {
public:
    // An idle poll sleeps until input comes or, at the latest, until the screen may next change
    // on its own: the clock, which the polled loops redraw once more than a second has passed
    // since they last drew it (the margin covers their single-precision time).
    static constexpr int kClockPeriodMs = 1000 + 6;
    // Short sleeps while something runs on the clock: a mouse button held (list boxes repeat),
    // or a clock that did not redraw when it was due.
    static constexpr int kIdleWaitMs = 10;
    static constexpr int kClockLateMs = 100;

    Machine(Backend& backend, Clock& clock);

    // One look at the keyboard, as the BIOS keyboard check: takes waiting input; when none is
    // waiting, presents the screen and sleeps until input comes or the clock is due, so polled
    // loops stay idle. The look after an Alt key returns at once: Alt has been let go.
    void pollInput();
    void present() { backend_.present(*this); }
    // Presents, then lets the given time pass.
    void wait(int milliseconds);
    LocalTime now() const { return clock_.now(); }
    // Plays a music-macro string without waiting: the back end's bell sounds once for a string
    // that holds a note, unless sound is off. Returns the notes.
    std::vector<Note> play(std::string_view macro);
    Backend& backend() { return backend_; }
    const Clock& clock() const { return clock_; }

    VideoMemory video;
    KeyboardBuffer keyboard;
    MouseDriver mouse;
    MusicPlayer music;
    bool soundOn = true;

private:
    // How long an idle poll may sleep, at the given milliseconds since midnight.
    int idleWaitMs(int64_t now) const;

    Backend& backend_;
    Clock& clock_;
    // The last idle sleep that ended with nothing arriving: when it ended, and the video memory's
    // change count before it. A change after such a wake-up is the screen changing on its own.
    bool idleWoke_ = false;
    int64_t wokeAt_ = 0;
    uint64_t changesBeforeSleep_ = 0;
    int64_t clockDueAt_ = -1;  // milliseconds since midnight; -1 unknown
    bool clockLate_ = false;   // woken when the clock was due, and it did not redraw
};

// The machine the console layer talks to. Exactly one is installed while the program runs.
Machine& machine();
bool HasMachine();

// Installs a machine for its lifetime (the program's main, or one test).
class MachineScope {
public:
    MachineScope(Backend& backend, Clock& clock);
    ~MachineScope();
    MachineScope(const MachineScope&) = delete;
    MachineScope& operator=(const MachineScope&) = delete;
    Machine& get() { return *machine_; }

private:
    std::unique_ptr<Machine> machine_;
    std::unique_ptr<RunState> run_;  // the run this scope brings, ended with it
    Machine* previous_;
    RunState* previousRun_;
};

}  // namespace platform
