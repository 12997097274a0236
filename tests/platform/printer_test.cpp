#include "platform/printer.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "platform/errors.h"
#include "platform/headless.h"
#include "tests/support/datadir.h"

namespace platform {
namespace {

class PrinterTest : public support::DataDirTest {};

TEST_F(PrinterTest, ColumnRules) {
    Printer p("out.prn");
    // Escape letters count, ESC does not; col moves to the next line when already past.
    p.print("\x1b" "E" "\x1b" "G");
    EXPECT_EQ(p.column(), 2);
    p.col(2);
    p.print("ACME");
    p.col(10);
    p.print("x");
    EXPECT_EQ(p.column(), 10);
    p.col(10);  // already standing on the tenth counted byte: a new line
    p.print("y");
    p.lineEnd();
    // The 80th counted byte ends the line at once; the line end asked for makes an empty line.
    p.print(std::string(80, '\xc4'));
    EXPECT_EQ(p.column(), 0);
    p.lineEnd();
    p.print("\f");
    EXPECT_EQ(p.column(), 0);
    p.close();
    EXPECT_EQ(ReadFile("OUT.PRN"),
              "\x1b" "E" "\x1b" "G\r\n ACME    x\r\n         y\r\n" + std::string(80, '\xc4') + "\r\n\r\n\f");
}

TEST_F(PrinterTest, FileTargetIsAppendedAndCommandTargetGetsTheBytes) {
    WriteFile("printer.prn", "old\r\n");
    Printer file("PRINTER.PRN");
    file.print("new");
    file.close();
    EXPECT_EQ(ReadFile("printer.prn"), "old\r\nnew");

    Printer command("| tee piped.txt");
    command.print("through a pipe");
    command.lineEnd();
    command.close();
    EXPECT_EQ(ReadFile("piped.txt"), "through a pipe\r\n");
}

TEST_F(PrinterTest, FailuresGiveThePrinterErrorNumbers) {
    const auto code = [](const std::string& target) {
        try {
            Printer p(target);
            p.print("text");
            p.close();
        } catch (const RuntimeError& e) {
            return e.code();
        }
        return 0;
    };
    EXPECT_EQ(code("/dev/full"), kOutOfPaper);
    EXPECT_EQ(code("/no/such/dir/lpt1"), kDeviceFault);
    EXPECT_EQ(code("| false"), kDeviceFault);
    EXPECT_EQ(code("| no-such-printer-command"), kDeviceFault);
    EXPECT_EQ(code("|"), kDeviceFault);
}

TEST(PrinterTargets, ParsedFromTheSettingsText) {
    using Kind = PrinterTarget::Kind;
    struct Case {
        const char* text;
        Kind kind;
        const char* where;
    };
    const Case cases[] = {
        {"PRINTER.PRN", Kind::File, "PRINTER.PRN"},
        {"/dev/usb/lp0", Kind::File, "/dev/usb/lp0"},
        {"pdf", Kind::File, "pdf"},
        {"pdfs", Kind::File, "pdfs"},
        {"| lp -o raw", Kind::Command, "lp -o raw"},
        {"pdf invoices", Kind::PdfFolder, "invoices"},
        {"PDF  /home/office/out ", Kind::PdfFolder, "/home/office/out"},
        {"pdf | lp -d laser", Kind::PdfCommand, "lp -d laser"},
        {"pdf|lp", Kind::PdfCommand, "lp"},
        {"pdf |", Kind::PdfCommand, ""},
    };
    for (const Case& c : cases) {
        const PrinterTarget target = ParsePrinterTarget(c.text);
        EXPECT_EQ(target.kind, c.kind) << c.text;
        EXPECT_EQ(target.where, c.where) << c.text;
    }
}

class PdfPrinterTest : public PrinterTest {
protected:
    FakeClock clock_{{2026, 12, 30, 14, 15, 3, 0}};
    HeadlessBackend backend_{clock_};
    MachineScope scope_{backend_, clock_};

    static void PrintJob(Printer& p, const std::string& text) {
        p.print("\x1b" "C\x40");
        p.lineEnd();
        p.print(text);
        p.lineEnd();
        p.print("\f");
        p.close();
    }
};

TEST_F(PdfPrinterTest, EachJobIsADocumentOfItsOwnNamedByDateAndTime) {
    std::filesystem::create_directory("out");
    Printer p("pdf out");
    PrintJob(p, "first");
    PrintJob(p, "second");  // the same second: a number after the time
    p.close();              // nothing printed: no document
    const std::string first = "out/2026-12-30_141503.pdf", second = "out/2026-12-30_141503-2.pdf";
    EXPECT_EQ(ReadFile(first).substr(0, 5), "%PDF-");
    EXPECT_EQ(ReadFile(second).substr(0, 5), "%PDF-");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("out"), {}), 2);
    struct stat info {};
    ASSERT_EQ(::stat(first.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(PdfPrinterTest, CommandTargetGetsTheDocument) {
    Printer p("pdf | tee job.pdf");
    PrintJob(p, "piped");
    EXPECT_EQ(ReadFile("job.pdf").substr(0, 5), "%PDF-");
}

TEST_F(PdfPrinterTest, FailuresAreDeviceFaultsWhenTheJobEnds) {
    WriteFile("plain", "a file, not a folder");
    for (const char* target : {"pdf missing", "pdf plain", "pdf | false", "pdf | no-such-printer-command"}) {
        Printer p(target);
        p.print("text");  // held until the job ends
        try {
            p.close();
            ADD_FAILURE() << target << " reported nothing";
        } catch (const RuntimeError& e) {
            EXPECT_EQ(e.code(), kDeviceFault) << target;
        }
    }
}

}  // namespace
}  // namespace platform
