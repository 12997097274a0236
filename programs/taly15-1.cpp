// The report program: TALY15-1 REPORT shows a report of the current directory's files;
// --csv and --text write it to standard output instead.
#include <iostream>
#include <string>
#include <utility>

#include "console/dates.h"
#include "platform/clock.h"
#include "platform/dirlock.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "programs/options.h"
#include "programs/terminal_main.h"
#include "reports/daterange.h"
#include "reports/formdata.h"
#include "reports/program.h"

using programs::kReportText;

namespace {

// The same status that UsageError returns, so a mistyped report name and a wrong option look alike
// to a calling script.
constexpr int kUnknownReport = 2;

void ListReports(std::ostream& out) {
    out << "Reports:\n";
    // Pads the names to a column of nine: INV1 gets five spaces, CLIENT1 two. A name longer than
    // nine would wrap the unsigned subtraction round to a huge count.
    for (const auto& info : reports::Catalogue()) out << "  " << info.name << std::string(9 - info.name.size(), ' ') << info.title << "\n";
}

int WriteOut(const reports::ReportInfo& info, const reports::DateRange& range, reports::Format format, bool totals) {
    // Nothing is shown: the files are read on a machine without a terminal.
    platform::FakeClock unused;
    // The fake clock serves this backend alone; the machine the report runs on gets the real
    // SystemClock. Backend and clock are declared before the scope, so they are still there when
    // it ends.
    platform::HeadlessBackend backend(unused, false, false);
    platform::SystemClock clock;
    platform::MachineScope scope(backend, clock);
    try {
        reports::WriteReport(info, range, format, std::cout, totals);
    } catch (const reports::ReportError& error) {
        std::cerr << "TALY15-1: " << error.what() << "\n";
        return 1;
    }
    // Flushed before the stream is tested, because a full disk or a closed pipe may show only when
    // the buffered text goes out.
    std::cout.flush();
    return std::cout ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = programs::AnswerStandardOptions(argc, argv, kReportText, programs::Arguments::Own)) return *status;
    std::string name, from, to;
    std::optional<reports::Format> format;
    bool totals = false;
    // When --csv and --text are both given, the later one counts. The argument after --from or
    // --to is taken as the date whatever it looks like, and is checked once the loop is over.
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--csv") format = reports::Format::Csv;
        else if (arg == "--totals") totals = true;
        else if (arg == "--text") format = reports::Format::Text;
        else if (arg == "--from" || arg == "--to") {
            if (i + 1 >= argc) return programs::UsageError(arg + " needs a date", kReportText);
            (arg == "--from" ? from : to) = argv[++i];
        } else if (arg.starts_with("-")) return programs::UnknownOption(arg, kReportText);
        else if (!name.empty()) return programs::UnknownOption(arg, kReportText);
        else name = arg;
    }
    if (name.empty()) return programs::UsageError("which report?", kReportText);
    const auto info = reports::FindReport(name);
    if (!info) {
        std::cerr << "TALY15-1: there is no report " << name << "\n";
        ListReports(std::cerr);
        return kUnknownReport;
    }
    // An empty format also compares unequal to Csv, so --totals is refused without a format as
    // well as with --text.
    if (totals && format != reports::Format::Csv) return programs::UsageError("--totals goes with --csv", kReportText);
    // Clerks may be saving meanwhile: the report is read between their saves.
    platform::WatchDataDirectory();
    if (format) {
        // An empty date is passed over, as it leaves that end of the range open. Checking each
        // date by itself first lets the message name the option at fault, and leaves RangeOf only
        // the order of the two to refuse.
        for (const auto& [option, date] : {std::pair{"--from", &from}, std::pair{"--to", &to}}) {
            if (date->empty() || reports::ReadDay(*date)) continue;
            return programs::UsageError(std::string(option) + " \"" + *date +
                                            "\" is no date: give it as MM-DD-YYYY, M/D/YYYY or YYYY-MM-DD, from "
                                            "01-01-1900 to 11-17-2065",
                                        kReportText);
        }
        const auto range = reports::RangeOf(from, to);
        if (!range) return programs::UsageError("the date of --from lies after that of --to", kReportText);
        return WriteOut(*info, *range, *format, totals);
    }
    return RunOnTerminal("TALY15-1", [&] {
        reports::RunOnScreen(*info);
        return 0;
    });
}
