#include "records/batchprint.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include <gmock/gmock.h>

#include "console/dates.h"
#include "platform/diskio.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "tests/forms/screen_fixture.h"
#include "tests/records/invoice_fixture.h"
#include "tests/shell/shell_fixture.h"
#include "tests/support/poppler.h"

namespace records {
namespace {

using testing::InvoiceRecord;
using testing::LineOf;
using testing::LineWith;
using testing::Pages;

class BatchPrintTest : public forms::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Build({shell::testing::Backdrop(),
               {.name = "BATINV", .top = 10, .left = 18, .bottom = 14, .right = 61, .fill = 'b', .attribute = 0x1F}});
        platform::printer().setTarget("PRINTER.PRN");
        Write("COMPINF.DBF", testing::CompanyRecord("Verdimo Tax Service", "12 Main Street", "Springfield", "IL", "62701"));
        Write("CLIENT.DB", testing::ClientRecord("C001", "1 Elm Road", "Shelbyville", "IL", "62565"));
    }
    void TearDown() override {
        platform::printer().close();
        ScreenTest::TearDown();
    }

    static std::string Invoices(const std::vector<InvoiceRecord>& invoices) {
        std::string file;
        for (const InvoiceRecord& invoice : invoices) file += invoice.bytes();
        return file;
    }
    // Runs the batch; the file-name variable afterwards.
    static std::string Batch(const std::string& first, const std::string& last) {
        std::string file = "INVINP";
        PrintInvoiceBatch(file, first, last);
        return file;
    }
    // The invoice number on each page printed.
    static std::vector<std::string> NumbersPrinted() {
        std::vector<std::string> numbers;
        for (const auto& page : Pages(Read("PRINTER.PRN"))) {
            const std::string line = LineWith(page, "Invoice #: ");
            numbers.push_back(line.substr(line.find("Invoice #: ") + 11));
        }
        return numbers;
    }
};

int16_t Day(const char* date) { return static_cast<int16_t>(console::DateToDays(date)); }

TEST_F(BatchPrintTest, RangeSelectsByDateAndMarkPrintingEachTwiceAndMarkingOnlyThose) {
    std::vector<InvoiceRecord> invoices(4);
    const char* dates[] = {"12-31-1992", "01-01-1993", "01-31-1993", "02-01-1993"};
    for (size_t i = 0; i < 4; ++i) {
        invoices[i].date = Day(dates[i]);
        invoices[i].number = "100" + std::to_string(i + 1);
    }
    Write("INVINP.DB", Invoices(invoices));
    EXPECT_EQ(Batch("01-01-1993", "01-31-1993"), "INVINP");
    EXPECT_THAT(NumbersPrinted(), ::testing::ElementsAre("1002", "1002", "1003", "1003"));
    invoices[1].mark = invoices[2].mark = 'P';
    EXPECT_EQ(Read("INVINP.DB"), Invoices(invoices));  // only the marks changed
    EXPECT_EQ(platform::CellChar(machine.video.at(12, 30)), '2');  // "2 invoices printed" on BATINV

    // A second run finds nothing left to print.
    const std::string printed = Read("PRINTER.PRN");
    EXPECT_EQ(Batch("01-01-1993", "01-31-1993"), "ERROR");
    EXPECT_EQ(Read("PRINTER.PRN"), printed);
    EXPECT_EQ(Read("INVINP.DB"), Invoices(invoices));
}

// A blank date, empty or the empty date field's mask, leaves its end of the range open; deleted
// and printed invoices are never printed.
TEST_F(BatchPrintTest, BlankDatesLeaveTheirEndOpenAndDeletedOrPrintedInvoicesAreNotPrinted) {
    std::vector<InvoiceRecord> invoices(4);
    invoices[0].date = Day("06-30-1980");
    invoices[1].deletion = '!';
    invoices[2].mark = 'P';
    invoices[3].date = Day("03-01-1993");
    for (size_t i = 0; i < 4; ++i) invoices[i].number = "200" + std::to_string(i + 1);
    struct Case {
        const char *first, *last, *result;
        std::vector<std::string> printed;
    };
    const Case cases[] = {
        {"", "01-31-1993", "INVINP", {"2001", "2001"}},
        {"01-01-1993", "", "INVINP", {"2004", "2004"}},
        {"", "", "INVINP", {"2001", "2001", "2004", "2004"}},
        {"-  -19", "-  -19", "INVINP", {"2001", "2001", "2004", "2004"}},
        {"not a date", "12-31-2060", "INVINP", {"2001", "2001", "2004", "2004"}},
        {"01-01-1993", "01-31-1993", "ERROR", {}},
    };
    for (const Case& c : cases) {
        Write("INVINP.DB", Invoices(invoices));
        Write("PRINTER.PRN", "");
        EXPECT_EQ(Batch(c.first, c.last), c.result) << c.first << " to " << c.last;
        EXPECT_EQ(NumbersPrinted(), c.printed) << c.first << " to " << c.last;
    }
}

TEST_F(BatchPrintTest, ThePageOnPaper) {
    InvoiceRecord invoice;
    invoice.number = " 42 ";
    Write("INVINP.DB", invoice.bytes());
    Batch("01-01-1993", "01-01-1993");
    const auto pages = Pages(Read("PRINTER.PRN"));
    ASSERT_EQ(pages.size(), 2u);
    // The lone ESC after the form feed takes the carriage return with it: the second copy
    // starts two line feeds down its sheet.
    EXPECT_EQ(std::vector<std::string>(pages[1].begin() + 2, pages[1].end()), pages[0]);
    const auto pad = [](std::string text, size_t column) { return text.append(column - 1 - text.size(), ' '); };
    // The lines that start with escape sequences: ESC "E" ESC "G" stand alone (lines 1 and 2
    // are empty), and the description goes to a line of its own after ESC "F" ESC "H".
    const std::vector<std::string> expected = {
        "",
        "",
        pad(" Verdimo Tax Service", 60) + "Invoice #: 42",
        pad(" 12 Main Street", 60) + "Date: 01-01-1993",
        pad(pad(pad(" Springfield", 22) + "IL", 27) + "62701", 60) + "Cust Id:C001",
        "", "", "", "", "", "",
        "    Jane Q. Public",
        "    1 Elm Road",
        pad(pad("    Shelbyville", 24) + "IL", 28) + "62565",
        "",
        "Description Of Service" + std::string(48, ' ') + "Amount",
        std::string(80, '\xc4'),
        "",
        "",
        pad("1040 return", 67) + "    $1234.50",  // columns 67 to 78
        "", "", "", "", "", "", "",
        pad("", 57) + "Total:      $1234.50",  // the total in columns 64 to 76
    };
    EXPECT_EQ(std::vector<std::string>(pages[0].begin(), pages[0].begin() + 28), expected);
    EXPECT_EQ(pages[0].size(), 60u);
    EXPECT_EQ(pages[0].back(), " Terms:   Net 30 days");
    const auto marked = Pages(Read("PRINTER.PRN"), true)[0];
    EXPECT_EQ(LineOf(marked, 3).substr(0, 9), " <Verdimo");
    EXPECT_EQ(LineOf(marked, 16).substr(0, 13), "<Description>");
    EXPECT_EQ(LineOf(marked, 20).substr(0, 4), "1040");
}

TEST_F(BatchPrintTest, RawBytesOfThePage) {
    Write("INVINP.DB", InvoiceRecord{}.bytes());
    Batch("", "01-01-1993");
    const std::string printed = Read("PRINTER.PRN");
    const std::string start = "\x1b" "C@\r\n\x1b" "E\x1b" "G\r\n Verdimo Tax Service";
    EXPECT_EQ(printed.substr(0, start.size()), start);
    EXPECT_NE(printed.find(std::string(80, '\xc4') + "\r\n\r\n\x1b" "F\x1b" "H\r\n1040 return"), std::string::npos);
    const std::string end = " Terms:   Net 30 days                        \r\n\f\r\n\x1b\r\n";
    EXPECT_EQ(printed.substr(printed.size() - end.size()), end);
    EXPECT_EQ(printed.substr(0, printed.size() / 2), printed.substr(printed.size() / 2));  // two copies
}

TEST_F(BatchPrintTest, OddValues) {
    std::vector<InvoiceRecord> invoices(5);
    invoices[0].amount = -12.5;
    invoices[0].total = 123456789012.0;  // wider than its picture
    invoices[1].amount = std::numeric_limits<double>::quiet_NaN();
    invoices[1].total = std::numeric_limits<double>::infinity();
    invoices[2].date = -30000;  // before the first day the dates know
    invoices[3].client = "NONE";  // no such client: no address
    invoices[4].name = std::string("Esc\x1b" "E\x0c" "FF\0Nul", 12);
    Write("INVINP.DB", Invoices(invoices));
    Batch("", "01-01-1993");
    auto pages = Pages(Read("PRINTER.PRN"));
    ASSERT_EQ(pages.size(), 10u);
    for (size_t k = 1; k < pages.size(); ++k) pages[k].erase(pages[k].begin(), pages[k].begin() + 2);  // after the lone ESC
    const auto amount = [&](size_t invoice) { return LineOf(pages[2 * invoice], 20).substr(66); };
    const auto total = [&](size_t invoice) { return LineOf(pages[2 * invoice], 28).substr(56); };
    EXPECT_EQ(amount(0), "     -$12.50");
    EXPECT_EQ(total(0), "Total: $123456789012.00");
    EXPECT_EQ(amount(1), "************");
    EXPECT_EQ(total(1), "Total: *************");
    EXPECT_EQ(LineOf(pages[4], 4).substr(59), "Date: %%%%%%%%%%");
    EXPECT_EQ(LineOf(pages[6], 12), "    Jane Q. Public");
    EXPECT_EQ(LineOf(pages[6], 13), "");
    EXPECT_EQ(LineOf(pages[6], 14), "");
    // Control bytes in a field print as blanks: nothing in it steers the printer.
    EXPECT_EQ(LineOf(pages[8], 12), "    Esc E FF Nul");
    EXPECT_EQ(LineOf(pages[8], 13), "    1 Elm Road");
}

// An invoice is marked once both its copies were delivered. A failure stops the batch at the
// invoice in hand, says which one and why, and leaves it and every later one unmarked, so that
// the next batch prints them.
TEST_F(BatchPrintTest, APrinterFailureStopsTheBatchLeavingTheInvoiceInHandAndLaterOnesUnmarked) {
    std::filesystem::create_directory("plain");  // a folder, where a file is wanted
    struct Case {
        const char* target;
        int failingCall;  // the printer's write that the disk stops, 0 for none
        int code;
        const char* reason;
        size_t printedBefore;
    };
    const Case cases[] = {
        {"/dev/full", 0, platform::kOutOfPaper, "the printer /dev/full is out of paper", 0},
        {"| false", 0, platform::kDeviceFault, "the printer command false failed (exit status 1)", 0},
        {"pdf missingdir", 0, platform::kDeviceFault, "the PDF folder missingdir does not exist", 0},
        {"pdf | false", 0, platform::kDeviceFault, "the printer command false failed (exit status 1)", 0},
        // The second invoice's job: written half, after the first's job and its mark (writes 1, 2).
        {"PRINTER.PRN", 3, platform::kDiskFull,
         "the printer file PRINTER.PRN cannot be written because the disk is full", 1},
    };
    for (const Case& c : cases) {
        std::vector<InvoiceRecord> invoices(3);
        for (size_t i = 0; i < 3; ++i) invoices[i].number = "400" + std::to_string(i + 1);
        Write("INVINP.DB", Invoices(invoices));
        Write("PRINTER.PRN", "");
        platform::printer().setTarget(c.target);
        if (c.failingCall != 0) platform::faults::FailWrite(c.failingCall, platform::faults::Kind::ShortWrite);
        try {
            Batch("", "");
            ADD_FAILURE() << c.target << ": no error";
        } catch (const InvoiceNotPrinted& e) {
            EXPECT_EQ(e.code(), c.code) << c.target;
            const std::string before = c.printedBefore == 0 ? "" : "1 invoice before it printed, and ";
            EXPECT_EQ(e.words(), "Invoice 400" + std::to_string(c.printedBefore + 1) + " (Jane Q. Public) did not print: " +
                                     c.reason + ". The batch stopped there: " + before +
                                     "this invoice and the ones after it are not marked printed, so the next batch prints them.")
                << c.target;
        }
        platform::faults::Clear();
        for (size_t i = 0; i < c.printedBefore; ++i) invoices[i].mark = 'P';
        EXPECT_EQ(Read("INVINP.DB"), Invoices(invoices)) << c.target;
        EXPECT_EQ(NumbersPrinted().size(), 2 * c.printedBefore) << c.target;  // nothing of the invoice in hand
        EXPECT_FALSE(std::filesystem::exists("missingdir"));
    }
    // With the disk emptied the next batch prints the rest: none is skipped.
    platform::printer().setTarget("PRINTER.PRN");
    EXPECT_EQ(Batch("", ""), "INVINP");
    EXPECT_THAT(NumbersPrinted(), ::testing::ElementsAre("4001", "4001", "4002", "4002", "4003", "4003"));
}

// Each invoice is a job of its own: a document each, its two copies its two pages.
TEST_F(BatchPrintTest, ToThePdfTargetADocumentForEachInvoice) {
    std::vector<InvoiceRecord> invoices(3);
    for (size_t i = 0; i < 3; ++i) invoices[i].number = "300" + std::to_string(i + 1);
    invoices[1].mark = 'P';
    Write("INVINP.DB", Invoices(invoices));
    std::filesystem::create_directory("pdf");
    platform::printer().setTarget("pdf pdf");
    Batch("01-01-1993", "01-01-1993");
    std::vector<std::string> held;  // each document's invoices, with their copies
    for (const auto& document : std::filesystem::directory_iterator("pdf")) {
        const std::string pdf = Read(document.path().string());
        EXPECT_EQ(support::PdfPageCount(pdf), 2);
        const std::string text = support::PdfText(pdf);
        for (const char* number : {"3001", "3002", "3003"}) {
            size_t copies = 0;
            for (size_t at = text.find(std::string("Invoice #: ") + number); at != std::string::npos;
                 at = text.find(std::string("Invoice #: ") + number, at + 1))
                ++copies;
            if (copies > 0) held.push_back(std::string(number) + " x" + std::to_string(copies));
        }
        EXPECT_NE(text.find("Total:      $1234.50"), std::string::npos) << text;
    }
    std::sort(held.begin(), held.end());
    EXPECT_THAT(held, ::testing::ElementsAre("3001 x2", "3003 x2"));
}

}  // namespace
}  // namespace records
