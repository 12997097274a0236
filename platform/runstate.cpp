/*
 * Numbers the part types once for the whole process and takes a run's parts down.
 */
#include "platform/runstate.h"

#include <atomic>

namespace platform {

std::size_t RunState::NextSlot() {
    static std::atomic<std::size_t> next{0};
    return next++;
}

void RunState::clear() {
    while (!made_.empty()) {
        const std::size_t slot = made_.back();
        made_.pop_back();
        // The slot is emptied first, so a destructor that calls part() gets a new object.
        std::unique_ptr<PartBase> ending = std::move(parts_[slot]);
        ending.reset();
    }
}

}  // namespace platform
