#pragma once
// Terminal input bytes to keyboard and mouse events: xterm, VT and Linux console key sequences
// (with xterm modifiers), SGR (1006) and X10 mouse reports, Alt as ESC before a byte, and UTF-8
// mapped to code page 437. A pure state machine: bytes in, events out, time given by the caller.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyboard.h"

namespace platform {

struct InputEvent {
    enum class Kind { Key, Mouse };
    static constexpr int kAllButtons = 3;  // an X10 release does not say which button

    Kind kind = Kind::Key;
    BiosKey key;
    bool alt = false;  // the key came with Alt
    // Mouse: 0-based cell; button 0 left, 1 right, 2 middle, kAllButtons, or -1 for motion.
    int row = 0, column = 0;
    int button = -1;
    bool pressed = false;
    int wheel = 0;  // a wheel step: 1 down, -1 up (button -1)

    bool operator==(const InputEvent&) const = default;
};

class InputParser {
public:
    static constexpr int kMinAltDelayMs = 10, kMaxAltDelayMs = 25;

    // How long an ESC waits for the byte that would make it Alt or a sequence (10 to 25 ms).
    void setAltDelay(int milliseconds);
    int altDelay() const { return altDelayMs_; }

    // Bytes that arrived at nowMs (any monotonic milliseconds). Complete events are appended.
    void feed(std::string_view bytes, int64_t nowMs, std::vector<InputEvent>& out);
    // No byte arrived by nowMs: what waited longer than the delay is settled (a lone ESC is the
    // Esc key; an unfinished sequence is dropped).
    void expire(int64_t nowMs, std::vector<InputEvent>& out);
    // Whether bytes wait, and until when (for the caller's poll time-out).
    bool waiting() const { return !pending_.empty(); }
    int64_t deadline() const { return pendingSince_ + altDelayMs_; }

private:
    enum class Result { Done, NeedMore };
    // Parses one event from the front of pending_; removes what it used.
    Result parseOne(bool final, std::vector<InputEvent>& out);
    Result parseEscape(bool final, std::vector<InputEvent>& out);
    Result parseCsi(size_t start, bool alt, bool final, std::vector<InputEvent>& out);
    Result parseSs3(bool alt, bool final, std::vector<InputEvent>& out);
    Result parseText(size_t start, bool alt, bool final, std::vector<InputEvent>& out);
    void drain(bool final, std::vector<InputEvent>& out);

    std::string pending_;
    int64_t pendingSince_ = 0;
    int altDelayMs_ = 15;
};

}  // namespace platform
