/*
 * Polling, waiting and sound pass from the Machine to its back end. machine() finds the installed
 * Machine through one pointer shared by the whole file. MachineScope sets that pointer and later
 * puts the former one back, so nested scopes must end in reverse order.
 */
#include "platform/machine.h"

#include <cstdlib>
#include <cstdio>

namespace platform {

namespace {
Machine* current = nullptr;
}

Machine::Machine(Backend& backend, Clock& clock) : backend_(backend), clock_(clock) {}

void Machine::pollInput() {
    // A terminal reports Alt with the key it modifies, so Alt is held for one poll only.
    keyboard.altDown = false;
    // The screen is presented only when no input came and no key is left unread, so queued keys
    // are taken without a redraw between them.
    if (backend_.pumpInput(*this, 0) || !keyboard.empty()) return;
    backend_.present(*this);
    backend_.pumpInput(*this, kIdleWaitMs);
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
    : machine_(std::make_unique<Machine>(backend, clock)), previous_(current) {
    current = machine_.get();
    machine_->mouse.installed = backend.mouseAvailable();
}

MachineScope::~MachineScope() {
    // Runs while the pointer is still set, so a finish that calls machine() gets this one.
    machine_->backend().finish(*machine_);
    current = previous_;
}

}  // namespace platform
