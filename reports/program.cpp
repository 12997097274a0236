/*
 * Runs one report, either on the console or into a stream. Both ways build the report through
 * ReadReport and turn a lack of memory into a ReportError. The screen way first loads the settings
 * and the screen's properties, and asks for dates where the report needs them, because the range
 * must be known before the files are read. WriteReport gets its range from the caller and touches
 * neither the console nor the printer settings.
 */
#include "reports/program.h"

#include <new>

#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "menus/screensetup.h"
#include "platform/printer.h"
#include "platform/savelock.h"
#include "platform/settings.h"
#include "reports/daterange.h"
#include "reports/formdata.h"
#include "reports/output.h"
#include "reports/viewer.h"

namespace reports {
namespace {

constexpr int kMonochromeDisplay = 1;
constexpr int kScreenColumns = 80;
constexpr const char* kNoMemory = "there is not enough memory for the report";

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
    try {
        const Report report = ReadReport(info, range);
        ShowReport(report, setup);
    } catch (const std::bad_alloc&) {
        // Covers the viewing as well as the reading, since rows become cells, and so take memory,
        // while they are shown.
        throw ReportError(kNoMemory);
    }
    // The viewer leaves the screen as wide as the terminal, so the 80 columns are set again.
    console::SetScreenColumns(kScreenColumns);
    console::ClearScreen();
}

void WriteReport(const ReportInfo& info, const DateRange& range, Format format, std::ostream& out, bool totals) {
    try {
        const Report report = ReadReport(info, range);
        // The totals flag matters to CSV alone; the text form does not take it.
        if (format == Format::Csv) WriteCsv(report, totals, out);
        else WriteText(report, out);
    } catch (const std::bad_alloc&) {
        throw ReportError(kNoMemory);
    }
}

}  // namespace reports
