#include "platform/printer.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/diskio.h"
#include "platform/errors.h"
#include "platform/headless.h"
#include "tests/support/datadir.h"
#include "tests/support/pdfbytes.h"
#include "tests/support/poppler.h"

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

// Each failure has the printer's error number and says what went wrong: a full disk is paper
// out on a printer's own port (a character device), and a full disk on a printer file.
TEST_F(PrinterTest, FailuresGiveThePrinterErrorNumbersAndWhatWentWrong) {
    struct Case {
        const char* target;
        int code;
        const char* reason;
    };
    const Case cases[] = {
        {"/dev/full", kOutOfPaper, "the printer /dev/full is out of paper"},
        {"/no/such/dir/lpt1", kDeviceFault, "the printer file /no/such/dir/lpt1 does not exist"},
        {"| false", kDeviceFault, "the printer command false failed (exit status 1)"},
        {"| no-such-printer-command", kDeviceFault, "the printer command no-such-printer-command cannot be started"},
        {"|", kDeviceFault, "the printer command  cannot be started"},
    };
    for (const Case& c : cases) {
        try {
            Printer p(c.target);
            p.print("text");
            p.close();
            ADD_FAILURE() << c.target << " reported nothing";
        } catch (const PrinterFailure& e) {
            EXPECT_EQ(e.code(), c.code) << c.target;
            EXPECT_EQ(e.reason(), c.reason) << c.target;
        }
    }
}

// A job is on the disk when close() returns, and one that the disk stops at any point (its write,
// half its write, its flush) is cut off again, so the printer file holds whole jobs only.
TEST_F(PrinterTest, APrinterFileGetsWholeJobsFlushedToTheDiskOrADiskFullFailure) {
    WriteFile("PRINTER.PRN", "earlier job\r\n");
    struct Case {
        const char* what;
        faults::Call call;
        faults::Kind kind;
    };
    const Case cases[] = {
        {"write", faults::Call::Write, faults::Kind::DiskFull},
        {"half a write", faults::Call::Write, faults::Kind::ShortWrite},
        {"flush", faults::Call::Sync, faults::Kind::DiskFull},
    };
    for (const Case& c : cases) {
        Printer p("PRINTER.PRN");
        p.print("a job the disk has no room for");
        faults::Fail(c.call, 1, c.kind);
        try {
            p.close();
            ADD_FAILURE() << c.what << ": no failure";
        } catch (const PrinterFailure& e) {
            EXPECT_EQ(e.code(), kDiskFull) << c.what;
            EXPECT_EQ(e.reason(), "the printer file PRINTER.PRN cannot be written because the disk is full") << c.what;
        }
        faults::Clear();
        EXPECT_EQ(ReadFile("PRINTER.PRN"), "earlier job\r\n") << c.what;
    }
    diskio::StartLog();
    Printer p("PRINTER.PRN");
    p.print("next");
    p.close();
    const std::vector<std::string> calls = diskio::StopLog();
    EXPECT_EQ(calls, (std::vector<std::string>{"open PRINTER.PRN", "write PRINTER.PRN", "sync PRINTER.PRN", "close PRINTER.PRN"}));
    EXPECT_EQ(ReadFile("PRINTER.PRN"), "earlier job\r\nnext");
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

// The documents come from escp2pdf, a program of their own, byte for byte as the renderer makes
// them in this process (the time they were made apart): jobs of several pages, bold print and
// the code page's glyphs, one after another through the one program that serves them all.
TEST_F(PdfPrinterTest, EachDocumentIsWhatTheRendererMakesOfTheJob) {
    const std::string jobs[] = {
        "\x1b" "C\x40\r\n\x1b" "E\x1b" "G Verdimo Tax Service\x1b" "F\x1b" "H  Invoice #: 1002\r\n" +
            std::string(80, '\xc4') + "\r\n\r\n\f\r\n\x1b\r\n" + "second copy \x9c" "5 \x01\x03\r\n\f",
        "\x1b" "C\x1b\x1b" "E\r\n\r\n    Jane Q. Public\r\n\x1b" "F",
    };
    std::filesystem::create_directory("out");
    for (const char* target : {"pdf out", "pdf | tee job.pdf"}) {
        Printer p(target);
        int number = 0;
        for (const std::string& job : jobs) {
            p.print(job);
            p.close();
            const std::string file = target[4] == '|' ? "job.pdf"
                                                      : "out/2026-12-30_141503" + (++number > 1 ? "-" + std::to_string(number) : "") + ".pdf";
            EXPECT_EQ(support::WithoutCreationDate(ReadFile(file)), support::RenderedHere(job)) << target << ": " << file;
        }
    }
}

// The program that makes the documents is looked for again when it has ended since the job
// before, so that one killed meanwhile costs no print.
TEST_F(PdfPrinterTest, AMakerOfDocumentsThatHasEndedIsReplacedAtTheNextJob) {
    std::filesystem::create_directory("out");
    Printer p("pdf out");
    PrintJob(p, "first");
    // The maker: the child of this process running escp2pdf.
    pid_t maker = -1;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        std::ifstream stat(entry.path() / "stat");
        std::string pid, name, state;
        pid_t parent = 0;
        if (stat >> pid >> name >> state >> parent && parent == ::getpid() && name == "(escp2pdf)") maker = std::stoi(pid);
    }
    ASSERT_GT(maker, 0);
    ASSERT_EQ(::kill(maker, SIGKILL), 0);
    for (std::string state; state != "Z";) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::ifstream stat("/proc/" + std::to_string(maker) + "/stat");
        std::string pid, name;
        stat >> pid >> name >> state;
    }
    PrintJob(p, "second");
    EXPECT_EQ(support::PdfPageCount(ReadFile("out/2026-12-30_141503-2.pdf")), 1);
}

TEST_F(PdfPrinterTest, CommandTargetGetsTheDocument) {
    Printer p("pdf | tee job.pdf");
    PrintJob(p, "piped");
    EXPECT_EQ(ReadFile("job.pdf").substr(0, 5), "%PDF-");
}

TEST_F(PdfPrinterTest, FailuresAreDeviceFaultsWhenTheJobEnds) {
    WriteFile("plain", "a file, not a folder");
    struct Case {
        const char* target;
        const char* reason;
    };
    const Case cases[] = {
        {"pdf missing", "the PDF folder missing does not exist"},
        {"pdf plain", "the PDF folder plain does not exist"},
        {"pdf | false", "the printer command false failed (exit status 1)"},
        {"pdf | no-such-printer-command", "the printer command no-such-printer-command cannot be started"},
    };
    for (const Case& c : cases) {
        Printer p(c.target);
        p.print("text");  // held until the job ends
        try {
            p.close();
            ADD_FAILURE() << c.target << " reported nothing";
        } catch (const PrinterFailure& e) {
            EXPECT_EQ(e.code(), kDeviceFault) << c.target;
            EXPECT_EQ(e.reason(), c.reason) << c.target;
        }
    }
}

// A document the disk stops is no document; the next job gets the name it would have had.
TEST_F(PdfPrinterTest, ADocumentTheDiskStopsIsRemovedAndADiskFull) {
    std::filesystem::create_directory("out");
    Printer p("pdf out");
    for (const faults::Call call : {faults::Call::Write, faults::Call::Sync}) {
        p.print("text");
        faults::Fail(call, 1, faults::Kind::DiskFull);
        try {
            p.close();
            ADD_FAILURE() << "no failure";
        } catch (const PrinterFailure& e) {
            EXPECT_EQ(e.code(), kDiskFull);
            EXPECT_EQ(e.reason(), "the PDF folder out cannot be written because the disk is full");
        }
        faults::Clear();
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator("out"), {}), 0);
    }
    PrintJob(p, "now there is room");
    EXPECT_TRUE(std::filesystem::exists("out/2026-12-30_141503.pdf"));
}

// A batch prints each invoice as a document of its own, many within one second.
TEST_F(PdfPrinterTest, ManyDocumentsWithinOneSecondEachGetAName) {
    std::filesystem::create_directory("out");
    Printer p("pdf out");
    constexpr int kJobs = 150;
    for (int job = 0; job < kJobs; ++job) PrintJob(p, "invoice " + std::to_string(job));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator("out"), {}), kJobs);
    EXPECT_TRUE(std::filesystem::exists("out/2026-12-30_141503-150.pdf"));
}

}  // namespace
}  // namespace platform
