/*
 * Prints invoices into files in place of a printer and checks both the raw bytes and the pages the
 * printer interpreter makes of them. InvoicePrintTest calls PrintInvoice directly with a header
 * and a field table filled in SetUp. PrintInvoicesTest builds on it, stores one invoice and drives
 * the batch form with scripted keys, which must be queued before the entry runs. Byte 261 of the
 * stored record then tells whether the batch marked the invoice as printed.
 */
#include "records/invoiceprint.h"

#include <gmock/gmock.h>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "records/batchprint.h"
#include "tests/forms/screen_fixture.h"
#include "tests/records/invoice_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace records {
namespace {

using records::testing::CompanyRecord;
using records::testing::LineOf;
using records::testing::Pages;
namespace scan = platform::scan;

class InvoicePrintTest : public forms::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        platform::printer().setTarget("PRINTER.PRN");
        Write("COMPINF.DBF", CompanyRecord("Verdimo Tax Service", "12 Main Street", "Springfield", "IL", "62701"));
        header = {"1001", "01-15-1993", "C001", "Jane Q. Public", "1 Elm Road", "Shelbyville", "IL", "62565", "1040 return"};
        // The table needs its size before the field constants can index it.
        invoice.resize(25);
        // This text differs from the header's description, so a test can tell which one a layout
        // prints: P takes the header's, Q this one.
        invoice[invoicefield::kService].value = "1040 return, as typed";
        invoice[invoicefield::kAmount].value = "     1234.50";
        invoice[invoicefield::kTermsText].value = "Net 30 days";
        invoice[invoicefield::kTotal].value = "     1234.50";
    }
    void TearDown() override {
        platform::printer().close();
        ScreenTest::TearDown();
    }
    std::string print(char layout) {
        // Prints are added to the end of the target file, so it is emptied first; otherwise a
        // second print in the same test would be read back together with the first.
        Write("PRINTER.PRN", "");
        PrintInvoice(layout, header, invoice);
        return Read("PRINTER.PRN");
    }
    // Fills up with blanks so that whatever is appended starts at the given column, counted from
    // 1: Pad("", 20) is 19 blanks. The text must be shorter than the column, because the count is
    // unsigned and would wrap round to a huge number.
    static std::string Pad(std::string text, size_t column) { return text.append(column - 1 - text.size(), ' '); }

    InvoicePrintHeader header;
    forms::FieldTextTable invoice;
};

TEST_F(InvoicePrintTest, LayoutChoiceFromFormSel) {
    using namespace std::literals;
    struct Case {
        std::string record;
        char layout;
    };
    EXPECT_EQ(ChosenInvoiceLayout(), 'P');  // no FORMSEL.DB
    // The first of the three positions that is set decides, so " QS" gives Q; with none set, or an
    // empty file, the layout is P. Zero bytes count as not set, and the s suffix keeps them in the
    // string.
    const Case cases[] = {{"P  ", 'P'}, {" Q ", 'Q'}, {"  S", 'S'}, {" QS", 'Q'}, {"   ", 'P'}, {"", 'P'}, {"\0\0S"s, 'S'}};
    for (const Case& c : cases) {
        Write("FORMSEL.DB", c.record);
        EXPECT_EQ(ChosenInvoiceLayout(), c.layout) << c.record;
    }
}

TEST_F(InvoicePrintTest, LayoutPOnPaperAndInBytes) {
    const std::string printed = print('P');
    const auto pages = Pages(printed);
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::string> expected = {
        "",
        "",
        Pad(" Verdimo Tax Service", 60) + "Invoice #: 1001",  // the company untrimmed
        Pad(" 12 Main Street", 60) + "Date: 01-15-1993",
        Pad(Pad(Pad(" Springfield", 22) + "IL", 27) + "62701", 60) + "Cust Id:C001",
        "", "", "", "", "", "",
        "    Jane Q. Public",
        "    1 Elm Road",
        Pad(Pad("    Shelbyville", 24) + "IL", 28) + "62565",
        "",
        "Description Of Service" + std::string(48, ' ') + "Amount",
        std::string(80, '\xc4'),
        "",
        // Counted from column 3 after ESC "F" ESC "H": on paper two columns further left.
        Pad("1040 return", 65) + "     1234.50",
        "", "", "", "", "", "", "",
        Pad("", 56) + "Total:      1234.50",
    };
    EXPECT_EQ(std::vector<std::string>(pages[0].begin(), pages[0].begin() + 27), expected);
    EXPECT_EQ(pages[0].back(), " Terms:   Net 30 days");
    EXPECT_EQ(pages[0].size(), 59u);

    // The literals are split after the escape byte because a hex escape takes in every hex digit
    // that follows, and C and E are hex digits.
    const std::string start = "\x1b" "C@\r\n\x1b" "E\x1b" "G\r\n Verdimo Tax Service           ";
    EXPECT_EQ(printed.substr(0, start.size()), start);
    EXPECT_NE(printed.find(std::string(80, '\xc4') + "\r\n\r\n\x1b" "F\x1b" "H1040 return"), std::string::npos);
    // The bytes after the form feed put nothing on paper, which is why the page count above is
    // still 1.
    const std::string end = "\r\n\f\r\n\x1b\r\n";
    EXPECT_EQ(printed.substr(printed.size() - end.size()), end);
}

TEST_F(InvoicePrintTest, LayoutQCentresTheCompanyAtTheFoot) {
    struct Case {
        const char* name;
        size_t column;
    };
    // Half of 15 rounds up to 8, half of 13 down to 6: the even neighbours.
    for (const Case& c : {Case{"Fifteen Letters", 32}, Case{"Thirteen Char", 34}}) {
        // The street is stored with two blanks in front but is centred without them: 14
        // characters, half of which is 7, start at column 40 - 7 = 33.
        Write("COMPINF.DBF", CompanyRecord(c.name, "  12 Main Street", "Springfield", "IL", "62701"));
        const std::string printed = print('Q');
        EXPECT_EQ(printed.substr(0, 9), "\x1b" "C\x1b\x1b" "E\r\n\r\n");
        const auto pages = Pages(printed);
        ASSERT_EQ(pages.size(), 2u);
        EXPECT_EQ(escp::Interpret(printed)[0].length, 27);
        EXPECT_EQ(LineOf(pages[0], 3), Pad("    Jane Q. Public", 48) + "Jane Q. Public");
        EXPECT_EQ(LineOf(pages[0], 6), Pad(Pad("    Shelbyville", 20) + "IL", 25) + "62565");
        EXPECT_EQ(LineOf(pages[0], 9), Pad(Pad(Pad("", 20) + "01-15-1993", 35) + "1001", 53) + "01-15-1993");
        EXPECT_EQ(LineOf(pages[0], 14), Pad("    1040 return, as typed", 67) + "     1234.50");  // field 6
        EXPECT_EQ(LineOf(pages[1], 2), Pad("", 67) + "     1234.50");   // line 29
        EXPECT_EQ(LineOf(pages[1], 6), Pad("", 67) + "     1234.50");   // line 33
        EXPECT_EQ(LineOf(pages[1], 12), Pad("", c.column) + c.name);  // line 39
        EXPECT_EQ(LineOf(pages[1], 13), Pad("", 33) + "12 Main Street");  // 40 - 14 / 2
        // Whole-number division: 23 / 2 is 11, so the line starts at column 29.
        EXPECT_EQ(LineOf(pages[1], 14), Pad("", 40 - 23 / 2) + "Springfield  IL  62701");
        EXPECT_EQ(pages[1].size(), 14u);
        EXPECT_EQ(printed.substr(printed.size() - 6), "\r\n\r\n\x1b" "F");
    }
}

TEST_F(InvoicePrintTest, LayoutSPrintsNoCompany) {
    const std::string printed = print('S');
    EXPECT_EQ(printed.find("Verdimo"), std::string::npos);
    const std::string q = print('Q');
    // As Q down to the third amount's line, then nine empty lines and ESC "F".
    const std::string common = q.substr(0, q.rfind("1234.50\r\n") + 9);
    // The common part ends right after the third amount's line: rfind gives where that amount
    // starts, and 9 covers its 7 characters with CR and LF. Q's company lines come later and so
    // stay out of the comparison.
    EXPECT_EQ(printed.substr(0, common.size()), common);
    std::string rest;
    for (int i = 0; i < 9; ++i) rest += "\r\n";
    EXPECT_EQ(printed.substr(common.size()), rest + "\x1b" "F");
}

TEST_F(InvoicePrintTest, ControlBytesInTheHeaderPrintAsBlanks) {
    // The length is given because of the zero byte. ESC, form feed and zero turn into one blank
    // each, so the 11 bytes stay 11 columns wide, and neither a printer command nor a page break
    // comes out of a name.
    header.clientName = std::string("Jane\x1b" "E\x0c\0Doe", 11);
    const auto pages = Pages(print('P'));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(LineOf(pages[0], 12), "    Jane E  Doe");
}

// Each print goes where the settings file says as it starts, so a changed printer needs no
// restart; a file gone bad is not taken.
TEST_F(InvoicePrintTest, EachPrintGoesWhereTheSettingsFileSaysNow) {
    Write("TALY15.INI", "printer = OTHER.PRN\n");
    PrintInvoice('P', header, invoice);
    EXPECT_EQ(Pages(Read("OTHER.PRN")).size(), 1u);
    // The second line spoils the whole file, so the first is not used either and the last good
    // target stays in force: OTHER.PRN grows to two pages.
    Write("TALY15.INI", "printer = | false\nnonsense\n");
    PrintInvoice('P', header, invoice);
    EXPECT_EQ(Pages(Read("OTHER.PRN")).size(), 2u);
    // Without the bad line the command is taken. It exits with status 1, and that must reach the
    // caller as an error.
    Write("TALY15.INI", "printer = | false\n");
    try {
        PrintInvoice('P', header, invoice);
        ADD_FAILURE() << "no error";
    } catch (const platform::PrinterFailure& e) {
        EXPECT_EQ(e.code(), platform::kDeviceFault);
        EXPECT_EQ(e.reason(), "the printer command false failed (exit status 1)");
    }
    // The settings file goes before the target given in SetUp, so that file is never created.
    EXPECT_FALSE(platform::DataFileExists("PRINTER.PRN"));
}

// Both date fields are 10 characters wide, columns 41 to 50, as a date like 01-31-1993 needs.
std::vector<forms::testing::TestForm> PrintInvoicesForms() {
    using shell::testing::Message;
    return {
        shell::testing::Backdrop(),
        {.name = "BATINV", .top = 10, .left = 18, .bottom = 14, .right = 61, .fill = 'b', .attribute = 0x1F},
        {.name = "PRINTINV", .top = 9, .left = 15, .bottom = 17, .right = 66, .fill = ' ', .attribute = 0x1F,
         .fields = "FIRST Date 11 41-50 - - - - - - - -\n"
                   "LAST Date 12 41-50 - - - - - - - -\n"},
        Message("PRINTRE", shell::testing::kYesNo, 'r'),
        Message("NOINV", shell::testing::kOk, 'n'),
    };
}

class PrintInvoicesTest : public InvoicePrintTest {
protected:
    void SetUp() override {
        InvoicePrintTest::SetUp();
        Build(PrintInvoicesForms());
        // The stored invoice is dated 01-01-1993 and carries no mark, so a range starting on
        // 01-01-93 takes it and one starting on 02-01-93 does not.
        records::testing::InvoiceRecord invoice;
        Write("INVINP.DB", invoice.bytes());
    }
    // Runs the entry; true when it went back to the main screen.
    bool run() {
        forms::FormScreen screen{"TALY15.QSL", setup, texts, defs, state, action, recordCount, currentRecord};
        try {
            PrintInvoicesScreen(screen);
        } catch (const platform::ReturnToMainScreen&) {
            return true;
        } catch (const platform::ScriptExhausted&) {
            // The entry asked for a key the test did not supply; the screen text shows where it
            // was waiting.
            ADD_FAILURE() << platform::HeadlessBackend::ScreenText(machine);
        }
        return false;
    }
};

TEST_F(PrintInvoicesTest, F10PrintsTheRangeTypedAndGoesBackToTheMainScreen) {
    answer('y');
    chars("01-01-93");  // the century stands in the field
    chars("01-31-93");
    key(scan::kF10);
    EXPECT_TRUE(run());
    EXPECT_EQ(Pages(Read("PRINTER.PRN")).size(), 2u);
    // The mark is what keeps a later batch from taking the invoice again.
    EXPECT_EQ(Read("INVINP.DB")[261], 'P');
    EXPECT_EQ(backend.bells, 0);
}

TEST_F(PrintInvoicesTest, NothingToPrintWarnsWithNoinv) {
    answer('y');
    chars("02-01-93");
    chars("02-28-93");
    key(scan::kF10);
    answer('\r');  // NOINV
    EXPECT_TRUE(run());
    EXPECT_EQ(Read("PRINTER.PRN"), "");
    // The one bell belongs to the NOINV warning; a batch that prints rings none.
    EXPECT_EQ(backend.bells, 1);
}

// Dates left empty on the form leave the range open at both ends.
TEST_F(PrintInvoicesTest, EmptyDatesPrintEveryInvoiceNotPrintedYet) {
    answer('y');
    key(scan::kF10);
    EXPECT_TRUE(run());
    EXPECT_EQ(Pages(Read("PRINTER.PRN")).size(), 2u);
    EXPECT_EQ(Read("INVINP.DB")[261], 'P');
}

// The batch goes where the settings file says as F10 is pressed; one that fails stops with the
// invoice unmarked.
TEST_F(PrintInvoicesTest, TheBatchTakesThePrinterOfTheSettingsFileAsItIsNow) {
    // The folder does not exist, so the first invoice of the batch already fails.
    Write("TALY15.INI", "printer = pdf missingdir\n");
    answer('y');
    key(scan::kF10);
    forms::FormScreen screen{"TALY15.QSL", setup, texts, defs, state, action, recordCount, currentRecord};
    try {
        PrintInvoicesScreen(screen);
        ADD_FAILURE() << "no error";
    } catch (const records::InvoiceNotPrinted& e) {
        EXPECT_TRUE(e.words().starts_with(
            "Invoice 1001 (Jane Q. Public) did not print: the PDF folder missingdir does not exist."))
            << e.words();
    }
    // Still unmarked, the invoice will be taken by the next batch. Nothing went to the target
    // given in SetUp in its place.
    EXPECT_EQ(Read("INVINP.DB")[261], ' ');
    EXPECT_EQ(Read("PRINTER.PRN"), "");
}

// Two entries in a row: No at the question, then Esc after the first date is typed. Both return
// normally instead of throwing back to the main screen, hence false.
TEST_F(PrintInvoicesTest, NoAndEscEndTheEntryWithoutPrinting) {
    answer('n');
    EXPECT_FALSE(run());
    answer('y');
    chars("01-01-93");
    esc();
    EXPECT_FALSE(run());
    EXPECT_EQ(Read("PRINTER.PRN"), "");
    EXPECT_EQ(Read("INVINP.DB")[261], ' ');
}

}  // namespace
}  // namespace records
