#pragma once
// The few module-level values the console calls share (internal to the console library).

namespace console::detail {

struct ModuleState {
    int displayCode = 0;      // 0 until DetectMonitor
    bool detectedColour = false;
    int mousePresent = 0;     // -1 after a MouseReset that found a driver
};

// The run's module values.
ModuleState& State();
bool ColourDisplay();

}  // namespace console::detail
