// Print Invoices in a real terminal: a batch of invoices by date to the printer file and to a
// PDF folder, and a second run that finds nothing left to print.
#include <algorithm>
#include <filesystem>

#include "tests/e2e/fixture.h"
#include "tests/records/invoice_fixture.h"
#include "tests/support/poppler.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
using records::testing::InvoiceRecord;

// Fixture for the batch runs: it puts a company, a client and four unprinted invoices on disk,
// drives the print dialog for January 1993, and keeps in memory what the invoice file should hold.
// A test sets the marks it expects in the array and compares the rebuilt bytes with the file, so a
// change to any other byte of any invoice fails too.
class PrintInvoicesStory : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be asked for here
        // before files are written.
        if (IsSkipped()) return;
        write("COMPINF.DBF", records::testing::CompanyRecord("Verdimo Tax Service", "12 Main Street", "Springfield", "IL", "62701"));
        write("CLIENT.DB", records::testing::ClientRecord("C001", "1 Elm Road", "Shelbyville", "IL", "62565"));
        // Day numbers counted from 01-01-1980 as day 1. The two middle invoices lie exactly on the
        // ends of the range and the outer two one day beyond, so a range that leaves out an end or
        // reaches a day too far changes the result.
        const int16_t dates[] = {4749, 4750, 4780, 4781};  // 12-31-1992, 01-01-1993, 01-31-1993, 02-01-1993
        for (size_t i = 0; i < 4; ++i) {
            invoices_[i].date = dates[i];
            invoices_[i].number = "100" + std::to_string(i + 1);
        }
        write("INVINP.DB", invoiceFile());
    }
    // Built from the array as it stands at the call, so marks must be set before the comparison
    // that expects them.
    std::string invoiceFile() const {
        std::string file;
        for (const InvoiceRecord& invoice : invoices_) file += invoice.bytes();
        return file;
    }
    // Invoices / Print Invoices, Yes, the range of January 1993 and F10, with the keys or with
    // clicks (the dates are typed either way).
    static void printJanuary(Tmux& session, bool byMouse) {
        if (byMouse) {
            click(session, 1, 43);  // Invoices
            ASSERT_TRUE(session.waitFor("Print Invoices.")) << session.screen();
            click(session, 4, 45);
        } else {
            // The third menu, second entry. The mouse branch reaches the same entry on row 4, as
            // the first entry of a box is on row 3.
            press(session, {"Right", "Right", "Right", "Down", "Enter"});
        }
        ASSERT_TRUE(session.waitFor("Print every invoice not yet printed")) << session.screen();
        if (byMouse) click(session, 14, 33);  // Yes
        else press(session, {"y"});
        ASSERT_TRUE(session.waitFor("First invoice date")) << session.screen();
        type(session, "01-01-93");  // the century stands in the field
        type(session, "01-31-93");
        if (byMouse) click(session, 15, 30);  // F10 Print
        else press(session, {"F10"});
    }
    // Numbered 1001 to 1004 in file order; indexes 1 and 2, invoices 1002 and 1003, are the ones
    // January takes.
    InvoiceRecord invoices_[4];
};

TEST_F(PrintInvoicesStory, ABatchToThePrinterFileThenNothingLeft) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    printJanuary(session, false);
    ASSERT_TRUE(session.waitFor("Verdimo Tax Service")) << session.screen();  // the main screen's panel
    const std::string screen = settled(session);
    EXPECT_EQ(screen.find("First invoice date"), std::string::npos) << screen;
    EXPECT_NE(row(screen, 25).find("2 invoices printed, two copies each, to the printer file PRINTER.PRN"),
              std::string::npos) << screen;
    // Only the two invoices in the range gain the mark; 1001 and 1004 must stay as written.
    invoices_[1].mark = invoices_[2].mark = 'P';
    EXPECT_EQ(read("INVINP.DB"), invoiceFile());
    const std::string printed = read("PRINTER.PRN");
    const auto pages = records::testing::Pages(printed);
    ASSERT_EQ(pages.size(), 4u);
    // The copies of one invoice come together: pages 0 and 1 are 1002, pages 2 and 3 are 1003.
    for (size_t page = 0; page < 4; ++page)
        EXPECT_NE(records::testing::LineWith(pages[page], "Invoice #: ").find(page < 2 ? "1002" : "1003"), std::string::npos) << page;
    // The literals are split because a hex escape takes every hex digit that follows: C or E
    // directly after \x1b would be read as part of the number.
    const std::string start = "\x1b" "C@\r\n\x1b" "E\x1b" "G\r\n Verdimo Tax Service           ";
    EXPECT_EQ(printed.substr(0, start.size()), start);
    EXPECT_EQ(printed.substr(printed.size() - 6), "\f\r\n\x1b\r\n");

    // The same range again, now by mouse: the marks on disk leave nothing to print, and neither
    // file may change.
    printJanuary(session, true);
    ASSERT_TRUE(session.waitFor("No unprinted invoice is dated within this range")) << session.screen();
    click(session, 14, 40);  // OK
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(settled(session).find("No unprinted invoice"), std::string::npos);
    EXPECT_EQ(read("PRINTER.PRN"), printed);
    EXPECT_EQ(read("INVINP.DB"), invoiceFile());
    quit(session);
}

TEST_F(PrintInvoicesStory, ABatchToAPdfFolderADocumentForEachInvoice) {
    write("TALY15.INI", "printer = pdf invoices\n");
    std::filesystem::create_directory(data_ / "invoices");
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    printJanuary(session, false);
    ASSERT_TRUE(session.waitFor("Verdimo Tax Service")) << session.screen();
    settled(session);
    std::vector<std::string> held;  // each document's invoice, with its copies
    for (const auto& document : std::filesystem::directory_iterator(data_ / "invoices")) {
        // Exactly read and write for the owner, with no access for group or others.
        EXPECT_EQ(document.status().permissions() & std::filesystem::perms::all,
                  std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        std::ifstream in(document.path(), std::ios::binary);
        const std::string pdf{std::istreambuf_iterator<char>(in), {}};
        EXPECT_EQ(support::PdfPageCount(pdf), 2);
        const std::string text = support::PdfText(pdf);
        // All four numbers are looked for, so an invoice outside the range would show up in the
        // list as well. A heading found a second time further on counts as the second copy.
        for (const char* number : {"1001", "1002", "1003", "1004"}) {
            const std::string heading = std::string("Invoice #: ") + number;
            const size_t first = text.find(heading);
            if (first == std::string::npos) continue;
            held.push_back(number + std::string(text.find(heading, first + 1) != std::string::npos ? " x2" : " x1"));
        }
    }
    // A directory is listed in no set order.
    std::sort(held.begin(), held.end());
    EXPECT_EQ(held, (std::vector<std::string>{"1002 x2", "1003 x2"}));
    EXPECT_FALSE(std::filesystem::exists(data_ / "PRINTER.PRN"));
    quit(session);
}

// A printer that fails stops the batch at the invoice in hand, says which one and why, and marks
// none from there on; the printer named in the settings file is taken at each batch, so once it
// is put right the next batch prints them all.
TEST_F(PrintInvoicesStory, AFailingPrinterStopsTheBatchSayingWhichInvoiceAndWhy) {
    // The folder is deliberately not created, so the batch fails at 1002, the first invoice in the
    // range.
    write("TALY15.INI", "printer = pdf missingdir\n");
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    printJanuary(session, false);
    ASSERT_TRUE(session.waitFor("Invoice 1002 (Jane Q. Public) did not print")) << session.screen();
    std::string screen = settled(session);
    for (const char* part : {"missingdir does not exist", "not marked printed", "ERCODE.DBF"})
        EXPECT_NE(screen.find(part), std::string::npos) << part << "\n" << screen;
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("Verdimo Tax Service")) << session.screen();
    // Neither 1002, which failed, nor 1003, which was not reached, has been marked.
    EXPECT_EQ(read("INVINP.DB"), invoiceFile());
    // The first 22 bytes are not compared; the rest must be just this, so the file holds 25 bytes
    // in all.
    EXPECT_EQ(read("ERCODE.DBF").substr(22), " 25");

    // After the bar stands a command to print through; false reads nothing and exits with status
    // 1, which the message must repeat.
    write("TALY15.INI", "printer = | false\n");  // no restart
    printJanuary(session, true);
    ASSERT_TRUE(session.waitFor("command false failed (exit status 1)")) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("Verdimo Tax Service")) << session.screen();
    EXPECT_EQ(read("INVINP.DB"), invoiceFile());

    write("TALY15.INI", "printer = PRINTER.PRN\n");
    printJanuary(session, true);
    ASSERT_TRUE(session.waitFor("Verdimo Tax Service")) << session.screen();
    settled(session);
    invoices_[1].mark = invoices_[2].mark = 'P';
    EXPECT_EQ(read("INVINP.DB"), invoiceFile());
    // Two invoices with two copies each: the failed batches left no pages behind in the printer
    // file.
    EXPECT_EQ(records::testing::Pages(read("PRINTER.PRN")).size(), 4u);
    quit(session);
}

}  // namespace
}  // namespace e2e
