#pragma once
// The state of one run of the program: what every layer keeps from one call to the next (the
// file table, the DOS handles, the settings, the printer, the fault plans, the console's
// module values, the edit loops' sessions, the menu bar ...), each layer's part made on its
// first use. A machine scope brings a fresh run and ends it with itself, so a test that
// installs a machine starts from nothing; code that runs without a machine (tools, tests of
// the lower layers) shares one run for the process.
#include <cstddef>
#include <memory>
#include <vector>

namespace platform {

class RunState {
public:
    RunState() = default;
    ~RunState() { clear(); }
    RunState(const RunState&) = delete;
    RunState& operator=(const RunState&) = delete;

    // The run's one Part, value-initialised at its first use.
    template <typename Part>
    Part& part() {
        const std::size_t slot = SlotOf<Part>();
        if (slot >= parts_.size()) parts_.resize(slot + 1);
        if (!parts_[slot]) {
            parts_[slot] = std::make_unique<Holder<Part>>();
            made_.push_back(slot);
        }
        return static_cast<Holder<Part>&>(*parts_[slot]).value;
    }

    // Ends every part, the newest first (a part that an ending one uses again starts afresh and
    // ends in turn).
    void clear();

private:
    struct PartBase {
        virtual ~PartBase() = default;
    };
    template <typename Part>
    struct Holder : PartBase {
        Part value{};
    };

    static std::size_t NextSlot();
    template <typename Part>
    static std::size_t SlotOf() {
        static const std::size_t slot = NextSlot();
        return slot;
    }

    std::vector<std::unique_ptr<PartBase>> parts_;
    std::vector<std::size_t> made_;  // slots in the order their parts were made
};

// The run of the installed machine, or the process's own where none is installed.
RunState& run();

}  // namespace platform
