#include "reports/program.h"

#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "menus/screensetup.h"
#include "platform/cp437.h"
#include "platform/printer.h"
#include "platform/savelock.h"
#include "platform/settings.h"
#include "reports/daterange.h"
#include "reports/output.h"
#include "reports/viewer.h"

namespace reports {
namespace {

constexpr int kMonochromeDisplay = 1;

// The printer of the settings file, as TALY15 sets it at start-up.
void UsePrinterOfSettings() {
    std::vector<platform::SettingsProblem> problems;
    platform::settings() = platform::LoadSettings(problems);
    platform::printer().setTarget(platform::settings().printer);
}

// The report read between the clerks' saves, so that it holds no save half made.
Report ReadReport(const ReportInfo& info, const DateRange& range) {
    Report report;
    platform::ReadBetweenSaves([&] { report = MakeReport(info, range); });
    return report;
}

}  // namespace

void RunOnScreen(const ReportInfo& info) {
    UsePrinterOfSettings();
    menus::ScreenSetup setup;
    int mouse = 0;
    console::MouseReset(mouse);
    setup.mousePresent = static_cast<int16_t>(mouse);
    setup.adapter = static_cast<int16_t>(console::DetectMonitor());
    menus::FillScreenSetup(setup, setup.adapter != kMonochromeDisplay);
    console::ClearScreen();
    DateRange range{};
    if (info.needsDates) {
        const auto asked = AskDateRange(setup);
        if (!asked) return;
        range = *asked;
    }
    const Report report = ReadReport(info, range);
    ShowReport(report, setup);
    console::ClearScreen();
}

void WriteReport(const ReportInfo& info, const DateRange& range, Format format, std::ostream& out) {
    const Report report = ReadReport(info, range);
    if (format == Format::Csv) {
        out << RenderCsv(report);
        return;
    }
    for (const auto& line : RenderText(report).lines) out << platform::Cp437ToUtf8(line) << "\n";
}

}  // namespace reports
