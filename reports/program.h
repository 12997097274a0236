#pragma once
// The report program's two ways out: the screen, and standard output as CSV or text.
#include <ostream>

#include "reports/report.h"

namespace reports {

// Asks for the dates where the report needs them, then shows it until Esc. Runs on the
// machine the caller installed. A report that does not fit in memory is a ReportError.
void RunOnScreen(const ReportInfo& info);

enum class Format { Csv, Text };
// The report written to out (UTF-8); CSV with its total rows at the end when totals is set.
void WriteReport(const ReportInfo& info, const DateRange& range, Format format, std::ostream& out, bool totals = false);

}  // namespace reports
