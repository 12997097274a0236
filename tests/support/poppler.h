#pragma once
// What poppler's tools make of a PDF document: its page count and its text.
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace support {

// Runs the tool on the document; what it printed.
inline std::string Poppler(const std::string& tool, const std::string& pdf, const std::string& after = "") {
    std::string dir = (std::filesystem::temp_directory_path() / "poppler.XXXXXX").string();
    if (!mkdtemp(dir.data())) return {};
    const std::string file = dir + "/in.pdf";
    std::ofstream(file, std::ios::binary) << pdf;
    std::string out;
    if (FILE* pipe = popen((tool + " '" + file + "' " + after).c_str(), "r")) {
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
        pclose(pipe);
    }
    std::filesystem::remove_all(dir);
    return out;
}

inline int PdfPageCount(const std::string& pdf) {
    const std::string info = Poppler("pdfinfo", pdf);
    const size_t at = info.find("Pages:");
    return at == std::string::npos ? -1 : std::atoi(info.c_str() + at + 6);
}

// The text laid out as on the page, pages separated by form feeds.
inline std::string PdfText(const std::string& pdf) { return Poppler("pdftotext -layout", pdf, "-"); }

}  // namespace support
