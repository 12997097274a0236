#pragma once
// The terminal back end: video memory shown on a real terminal, its keys and mouse reports fed
// into the keyboard buffer and the mouse driver.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>

#include "platform/machine.h"
#include "platform/terminput.h"
#include "platform/termoutput.h"

namespace platform {

class TerminalBackend : public Backend {
public:
    // A frame that answers input goes as soon as the program looks for more input and finds
    // none; one the program makes on its own (the clock, a count while it works) goes at most
    // once each kFrameMs.
    static constexpr int kFrameMs = 16;

    // Takes over the terminal on the descriptors (raw input, the alternate screen, mouse
    // reports) until destroyed. Throws std::runtime_error when they are not a terminal.
    explicit TerminalBackend(int inFd = 0, int outFd = 1);
    ~TerminalBackend() override;
    TerminalBackend(const TerminalBackend&) = delete;
    TerminalBackend& operator=(const TerminalBackend&) = delete;

    bool colour() const override { return colour_; }
    bool mouseAvailable() const override { return mouse_; }
    int displayColumns() const override { return columns_; }
    bool pumpInput(Machine& machine, int timeoutMs) override;
    void present(const Machine& machine) override;
    void sleep(Machine& machine, int milliseconds) override;
    void bell() override;
    void suspend() override;
    void resume(Machine& machine) override;
    // Gives the terminal back and prints the screen's text on it, without colours.
    void finish(const Machine& machine) override;

    void setAltDelay(int milliseconds) { parser_.setAltDelay(milliseconds); }
    int64_t bytesWritten() const { return bytesWritten_; }

private:
    void enter();
    void leave();
    void write(const std::string& bytes);
    void updateSize();
    void presentNow(const Machine& machine);
    // Whether a frame the program made on its own may go now.
    bool frameDue(int64_t now) const;
    void takeSignals();
    // Reads what the terminal holds (once poll has said it is readable) and settles key sequences
    // whose time is up; true when anything reached the machine.
    bool readInput(Machine& machine, bool readable);
    // Moves waiting input into the keyboard buffer and the mouse driver, in order; true when
    // anything moved.
    bool deliver(Machine& machine);

    int in_, out_;
    bool colour_ = false;
    bool mouse_ = false;
    bool active_ = false;
    int rows_ = 25, columns_ = 80;
    InputParser parser_;
    // Input read from the terminal that the 15-key buffer has no room for yet (a paste).
    static constexpr size_t kMaxPendingEvents = 4096;
    std::deque<InputEvent> pending_;
    ScreenWriter writer_;
    const Machine* shown_ = nullptr;  // the machine last presented, for a frame put off
    std::optional<FrameStamp> shownStamp_;  // of the frame on the terminal, if it is whole
    bool framePending_ = false;
    bool inputSinceFrame_ = false;  // input reached the machine after the last frame was sent
    int64_t lastFrameMs_ = -kFrameMs;
    int64_t bytesWritten_ = 0;
};

}  // namespace platform
