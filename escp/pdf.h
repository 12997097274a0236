#pragma once
// Printed pages as a PDF document, for offices without a dot-matrix printer.
#include <string>
#include <vector>

#include "escp/interpreter.h"

namespace escp {

// Letter-wide pages at 10 characters and 6 lines an inch, each as high as its page length, in
// DejaVu Sans Mono (bold where the printer struck bold). False when cairo fails; no pages
// make no document (false too).
bool RenderPdf(const std::vector<Page>& pages, std::string& pdf);

}  // namespace escp
