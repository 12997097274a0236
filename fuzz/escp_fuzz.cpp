// Any byte stream to the printer: the pages stay within their length and the 80 columns, and
// their text and a PDF of a few of them can be made.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "escp/interpreter.h"
#include "escp/pdf.h"
#include "escp/textgrid.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::vector<escp::Page> pages = escp::Interpret(std::string_view(reinterpret_cast<const char*>(data), size));
    for (const escp::Page& page : pages) {
        if (page.length < 1 || page.lines.size() > static_cast<size_t>(page.length)) std::abort();
        for (const auto& line : page.lines)
            if (line.size() > escp::kColumns) std::abort();
        for (const auto& text : escp::TextLines(page))
            if (text.size() > escp::kColumns) std::abort();
        escp::MarkedLines(page);
    }
    // Drawing is slow next to interpreting: only short jobs go through cairo.
    if (pages.size() <= 2 && size < 512) {
        std::string pdf;
        escp::RenderPdf(pages, pdf);
    }
    return 0;
}
