#include "escp/pdf.h"

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

namespace escp {
namespace {

// Runs a poppler tool on the document and returns what it printed.
std::string Poppler(const std::string& tool, const std::string& pdf, const std::string& after = "") {
    std::string dir = (std::filesystem::temp_directory_path() / "escp.XXXXXX").string();
    if (!mkdtemp(dir.data())) return {};
    const std::string file = dir + "/out.pdf";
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

TEST(Pdf, PagesTextAndSizes) {
    std::string pdf;
    ASSERT_TRUE(RenderPdf(Interpret("\x1b" "C\x40\x1b" "EACME Tax\x1b" "F  Invoice\r\n\xc4\xc4\f\x1b" "C\x1b" "second \x9c" "5"), pdf));
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    const std::string info = Poppler("pdfinfo", pdf);
    EXPECT_NE(info.find("Pages:           2"), std::string::npos) << info;
    // Letter wide, 64 lines of a sixth of an inch high (the first page's size is the one shown).
    EXPECT_NE(info.find("612 x 768 pts"), std::string::npos) << info;
    const std::string text = Poppler("pdftotext -layout", pdf, "-");
    EXPECT_NE(text.find("ACME Tax"), std::string::npos) << text;
    EXPECT_NE(text.find("Invoice\n──\n"), std::string::npos) << text;
    EXPECT_NE(text.find("──"), std::string::npos) << text;
    EXPECT_NE(text.find("\fsecond £5"), std::string::npos) << text;
}

TEST(Pdf, NoPagesNoDocument) {
    std::string pdf = "old";
    EXPECT_FALSE(RenderPdf({}, pdf));
    EXPECT_TRUE(pdf.empty());
}

}  // namespace
}  // namespace escp
