// Terminal input bytes of any content, split anywhere and with any timing: the parser never
// fails, every event it gives is a key or a mouse report in range, and nothing is left waiting
// once the delay has passed.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/terminput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    platform::InputParser parser;
    std::vector<platform::InputEvent> events;
    int64_t now = 0;
    // The first byte says where the input is split and how much time passes between the parts.
    const size_t step = 1 + data[0] % 7;
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    for (size_t at = 0; at < bytes.size(); at += step) {
        parser.feed(bytes.substr(at, step), now, events);
        now += data[0] >> 4;
        parser.expire(now, events);
    }
    parser.expire(now + 1000, events);
    if (parser.waiting()) std::abort();
    for (const auto& e : events) {
        if (e.kind == platform::InputEvent::Kind::Mouse && (e.row < 0 || e.column < 0 || e.button < -1 || e.button > 3)) std::abort();
        if (e.kind == platform::InputEvent::Kind::Key && e.key.character == 0 && e.key.scan == 0) std::abort();
    }
    return 0;
}
