#pragma once
// A PDF document as the renderer in this process makes it of printer bytes, and documents
// compared without their creation time, the one thing that differs between two renderings.
#include <regex>
#include <string>
#include <string_view>

#include "escp/interpreter.h"
#include "escp/pdf.h"

namespace support {

inline std::string WithoutCreationDate(const std::string& pdf) {
    static const std::regex date(R"(/CreationDate \(D:[^)]*\))");
    return std::regex_replace(pdf, date, "/CreationDate (D:...)");
}

// What the renderer makes of the bytes here, without its creation time; "" for no page.
inline std::string RenderedHere(std::string_view bytes) {
    std::string pdf;
    escp::RenderPdf(escp::Interpret(bytes), pdf);
    return WithoutCreationDate(pdf);
}

}  // namespace support
