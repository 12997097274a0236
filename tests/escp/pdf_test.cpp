#include "escp/pdf.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/support/poppler.h"

namespace escp {
namespace {

TEST(Pdf, PagesTextAndSizes) {
    std::string pdf;
    ASSERT_TRUE(RenderPdf(Interpret("\x1b" "C\x40\x1b" "EACME Tax\x1b" "F  Invoice\r\n\xc4\xc4\f\x1b" "C\x1b" "second \x9c" "5"), pdf));
    ASSERT_EQ(pdf.substr(0, 5), "%PDF-");
    EXPECT_EQ(support::PdfPageCount(pdf), 2);
    const std::string info = support::Poppler("pdfinfo", pdf);
    // Letter wide, 64 lines of a sixth of an inch high (the first page's size is the one shown).
    EXPECT_NE(info.find("612 x 768 pts"), std::string::npos) << info;
    const std::string text = support::PdfText(pdf);
    EXPECT_NE(text.find("ACME Tax"), std::string::npos) << text;
    EXPECT_NE(text.find("Invoice\n──\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\fsecond £5"), std::string::npos) << text;
}

TEST(Pdf, NoPagesNoDocument) {
    std::string pdf = "old";
    EXPECT_FALSE(RenderPdf({}, pdf));
    EXPECT_TRUE(pdf.empty());
}

}  // namespace
}  // namespace escp
