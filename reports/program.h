#pragma once
// The report program's two ways out: the screen, and standard output as CSV or text.
#include <ostream>

#include "reports/report.h"

namespace reports {

// Asks for the dates where the report needs them, then shows it until Esc. Runs on the
// machine the caller installed.
void RunOnScreen(const ReportInfo& info);

enum class Format { Csv, Text };
// The report written to out (UTF-8).
void WriteReport(const ReportInfo& info, const DateRange& range, Format format, std::ostream& out);

}  // namespace reports
