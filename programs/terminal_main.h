#pragma once
// The frame both programs run in: the real terminal and clock installed as the machine.
#include <cstdio>
#include <exception>
#include <new>

#include "platform/clock.h"
#include "platform/machine.h"
#include "platform/terminal.h"

template <typename Program>
int RunOnTerminal(const char* name, Program program) {
    try {
        platform::TerminalBackend terminal;
        platform::SystemClock clock;
        platform::MachineScope scope(terminal, clock);
        return program();
    } catch (const std::bad_alloc&) {
        // The terminal is restored by now, so the message stays on it after the program.
        std::fprintf(stderr, "%s: there is not enough memory to go on\n", name);
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", name, e.what());
        return 1;
    }
}
