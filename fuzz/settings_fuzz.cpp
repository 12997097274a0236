// The settings file of any content: parsing never fails, every value it keeps fits its limit,
// and the printer kept always names somewhere to print to.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/command.h"
#include "platform/printer.h"
#include "platform/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<platform::SettingsProblem> problems;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const platform::Settings s = platform::ParseSettings(text, problems);
    if (s.city.size() > 13 || s.state.size() > 2 || s.zip.size() > 5) std::abort();
    const platform::PrinterTarget target = platform::ParsePrinterTarget(s.printer);
    if (target.where.empty()) std::abort();
    using Kind = platform::PrinterTarget::Kind;
    if ((target.kind == Kind::Command || target.kind == Kind::PdfCommand) && platform::SplitWords(target.where).empty())
        std::abort();
    // A value is one line of the file.
    for (const std::string_view value : {std::string_view(s.printer), std::string_view(s.backup)})
        if (value.find('\n') != std::string_view::npos) std::abort();
    const auto lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
    for (const auto& problem : problems)
        if (problem.line < 1 || problem.line > lines) std::abort();
    return 0;
}
