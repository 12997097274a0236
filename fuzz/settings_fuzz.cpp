// The settings file of any content: parsing never fails, and every value it keeps fits its limit.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<platform::SettingsProblem> problems;
    const platform::Settings s = platform::ParseSettings(std::string_view(reinterpret_cast<const char*>(data), size), problems);
    if (s.city.size() > 13 || s.state.size() > 2 || s.zip.size() > 5 || s.printer.empty()) std::abort();
    for (const auto& problem : problems)
        if (problem.line < 1) std::abort();
    return 0;
}
