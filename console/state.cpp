/*
 * Keeps one set of remembered values tied to the address of the machine they came from, and clears
 * it when that address changes.
 */
#include "console/state.h"

#include "console/video.h"
#include "platform/machine.h"

namespace console {

namespace {
detail::ModuleState state;
const platform::Machine* owner = nullptr;
}  // namespace

namespace detail {

ModuleState& State() {
    const platform::Machine* current = &platform::machine();
    if (current != owner) {
        state = ModuleState{};
        owner = current;
    }
    return state;
}

bool ColourDisplay() {
    // Runs first because it fills detectedColour, which State() may just have reset.
    DetectMonitor();
    return State().detectedColour;
}

}  // namespace detail

void ResetConsoleState() {
    state = detail::ModuleState{};
    owner = nullptr;
}

}  // namespace console
