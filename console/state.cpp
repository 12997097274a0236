/*
 * Hands out the run's ModuleState, and runs DetectMonitor before the colour flag is read.
 */
#include "console/state.h"

#include "console/video.h"
#include "platform/runstate.h"

namespace console::detail {

ModuleState& State() { return platform::run().part<ModuleState>(); }

bool ColourDisplay() {
    DetectMonitor();
    return State().detectedColour;
}

}  // namespace console::detail
