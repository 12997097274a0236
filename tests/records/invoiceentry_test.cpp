#include "records/invoiceentry.h"

#include <cstring>
#include <limits>

#include "datafiles/invoicefile.h"
#include "formmodel/lebytes.h"
#include "platform/errors.h"
#include "tests/forms/screen_fixture.h"
#include "tests/shell/shell_fixture.h"

namespace records {
namespace {

namespace scan = platform::scan;
using shell::testing::Message;

// The data fields of the invoice form in their stored kinds, widths and order, with its formulas.
std::vector<forms::testing::TestForm> InvoiceForms() {
    return {
        shell::testing::Backdrop(),
        {.name = "INVINP", .top = 2, .left = 2, .bottom = 19, .right = 79, .fill = ' ', .attribute = 0x1F,
         .texts = "formulas\nAMOUNT = TIMETOT\nTOTAL = AMOUNT\nBALANCE = TOTAL-PAID\n",
         .fields = "MARK Text 3 77 - - -1 - - - - -\n"
                   "INVDATE Date 4 19-28 - - - - - - - -\n"
                   "RETNUM UpperText 4 46-49 - - - - - - - -\n"
                   "CLIENT Text 5 19-22 - - 1 - - - - -\n"
                   "CLINAME Text 5 32-58 - - 1 - - - - -\n"
                   "SERVICE Text 6 19-42 - - - - - - - -\n"
                   "TIMETOT Money 8 19-30 - 2 -1 - - - - -\n"
                   "AMOUNT Money 8 46-57 - 2 - - - - - -\n"
                   "TERMS UpperText 10 19 - - - - - - - -\n"
                   "TERMTEXT Text 10 23-57 - - 1 - - - - -\n"
                   "TOTAL Money 8 66-77 - 2 -1 - - - - -\n"
                   "TAXYEAR Text 12 19-22 - - - - - - - -\n"
                   "RETTYPE UpperText 12 37-41 - - - - - - - -\n"
                   "PREPARER UpperText 12 55-58 - - - - - - - -\n"
                   "REFER Text 13 19-47 - - - - - - - -\n"
                   "MESSAGE Text 14 19-67 - - - - - - - -\n"
                   "PAIDON Date 16 19-28 - - - - - - - -\n"
                   "PAID Money 16 46-57 - 2 - - 0 9999999 - -\n"
                   "CHECKNO Text 16 68-77 - - - - - - - -\n"
                   "BALANCE Money 17 19-30 - 2 -1 - - - - -\n"
                   "REMINDER Date 17 46-55 - - - - - - - -\n"
                   "PAIDFULL Toggle 17 77 - - - - - - - Y/N\n"
                   "PAYNOTE Text 18 19-35 - - - - - - - -\n"
                   "PRINTED Text 18 74 - - -1 - - - - -\n"},
        Message("SAVENOW", shell::testing::kYesNo, 's'),
        Message("DELETE", shell::testing::kYesNo, 'd'),
        Message("DELETED", shell::testing::kOk, 'x'),
        Message("NOREC", shell::testing::kOk, 'n'),
        Message("NOTLOO", shell::testing::kOk, 'l'),
        Message("NORTN", shell::testing::kOk, 'r'),
        Message("NOTIME", shell::testing::kOk, 't'),
    };
}

std::string Return(char mark, const char* number, const char* client, const char* name, const char* description) {
    std::string record(113, ' ');
    record[0] = mark;
    record.replace(1, 4, number);
    record.replace(5, 4, client);
    record.replace(9, std::strlen(name), name);
    record.replace(41, std::strlen(description), description);
    return record;
}

std::string Line(char mark, const char* number, const char* code, double amount, char billed = ' ') {
    std::string record(131, ' ');
    record[0] = mark;
    record.replace(31, 4, number);
    record.replace(66, 2, code);
    forms::PutDouble(reinterpret_cast<uint8_t*>(&record[122]), amount);
    record[130] = billed;
    return record;
}

std::string Client(const char* id, const char* street, const char* city) {
    std::string record(215, ' ');
    record.replace(3, 4, id);
    record.replace(82, std::strlen(street), street);
    record.replace(110, std::strlen(city), city);
    return record;
}

double AmountAt(const std::string& invoice, size_t offset) {
    return forms::GetDouble(reinterpret_cast<const uint8_t*>(invoice.data() + offset));
}

// Offsets in the invoice record of the form above.
constexpr size_t kReturnAt = 3, kClientAt = 7, kServiceAt = 38, kTimeTotalAt = 62, kAmountAt = 70;

class InvoiceEntryTest : public forms::testing::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        Build(InvoiceForms());
        Write("RETINP.DB", Return(' ', "0001", "C001", "Smith, Anna", "1040 with schedules C and SE") +
                               Return(' ', "0002", "C002", "Brown, Carl", "1040EZ"));
        Write("CLIENT.DB", Client("C001", "12 Main St", "Springfield"));
        Write("TIMESH.DB", sheets);
    }
    void runScreen() { run("INVINP", InvoiceScreen); }
    // Runs until the script is used up and leaves the screen where it stands.
    void runToEnd() {
        EXPECT_THROW(runScreen(), platform::ScriptExhausted);
        platform::files().closeAll();
    }

    const std::string sheets = Line(' ', "0001", "01", 10) + Line(' ', "0001", "01", 20) + Line(' ', "0001", "03", 5) +
                               Line(' ', "0001", "01", 7, 'B') + Line('!', "0001", "01", 9) +
                               Line(' ', "0002", "01", 11) + Line(' ', "0001", "09", 4);
};

TEST_F(InvoiceEntryTest, TheUnbilledTimeOfTheReturnIsTotalledAndSavingBillsItOnce) {
    tab();
    chars("0001");  // a full field: the cursor moves on and the return is looked up
    key(scan::kF3);
    tab();
    chars("0001");  // the same return again: nothing left to bill
    answer('\r');
    esc();
    answer('n');
    runScreen();
    const std::string invoices = Read("INVINP.DB");
    ASSERT_EQ(invoices.size(), size_t{datafiles::kInvoiceRecordLength});
    EXPECT_EQ(invoices.substr(kReturnAt, 4), "0001");
    EXPECT_EQ(invoices.substr(kClientAt, 4), "C001");
    EXPECT_EQ(invoices.substr(kServiceAt, 23), "1040 with schedules C a");
    EXPECT_DOUBLE_EQ(AmountAt(invoices, kTimeTotalAt), 35.0);
    EXPECT_DOUBLE_EQ(AmountAt(invoices, kAmountAt), 35.0);
    // Every line of the return is marked, whatever its state; the other return's line is not.
    std::string billed = sheets;
    for (const int line : {0, 1, 2, 4, 6}) billed[static_cast<size_t>(line) * 131 + 130] = 'B';
    EXPECT_EQ(Read("TIMESH.DB"), billed);
}

TEST_F(InvoiceEntryTest, AnUnknownReturnIsRefusedAndItsFieldEmptied) {
    tab();
    chars("0009");
    answer('\r');  // NORTN
    answer('\r');  // an empty number has no time: NOTIME
    esc();
    answer('n');
    runScreen();
    EXPECT_EQ(texts.at(3).value.find_first_not_of(' '), std::string::npos);
    EXPECT_EQ(Read("TIMESH.DB"), sheets);
}

// Lines whose return number is blank belong to no invoice: passing an empty return number
// totals none of them, and saving marks none.
TEST_F(InvoiceEntryTest, AnEmptyReturnNumberTotalsNoTimeAndBillsNone) {
    const std::string unnumbered = sheets + Line(' ', "    ", "01", 15) + Line(' ', "    ", "02", 25);
    Write("TIMESH.DB", unnumbered);
    tab();
    tab();         // past the empty return number
    answer('\r');  // NOTIME
    key(scan::kF3);
    esc();
    runScreen();
    EXPECT_EQ(backend.bells, 1);
    const std::string invoices = Read("INVINP.DB");
    ASSERT_EQ(invoices.size(), size_t{datafiles::kInvoiceRecordLength});
    EXPECT_NE(AmountAt(invoices, kTimeTotalAt), 40.0);
    EXPECT_EQ(Read("TIMESH.DB"), unnumbered);
}

TEST_F(InvoiceEntryTest, TermsAreFoundInDeletedRecordsTooAndAnUnknownCodeIsRefused) {
    Write("INVTERM.DB", std::string("!N") + "net 30 days" + std::string(24, ' ') + " F" + "net 15 days" +
                            std::string(24, ' '));
    tab();
    chars("0001");
    tab();
    tab();          // service, amount, then the terms code
    chars("n");     // found, though deleted
    key(scan::kUp);
    chars("x");     // no such code: refused, the code found before back, the cursor staying
    esc();          // closes the message
    esc();
    answer('n');
    runScreen();
    EXPECT_EQ(texts.at(9).value, "N");
    EXPECT_EQ(texts.at(10).value.substr(0, 11), "net 30 days");
    EXPECT_EQ(backend.bells, 1);

    // F5 on the terms code lists the live terms; the one taken brings its text.
    tab();
    chars("0001");
    tab();
    tab();
    key(scan::kF5);
    chars("\r");
    tab();
    key(scan::kF5);  // elsewhere F5 still lists the returns
    runToEnd();
    EXPECT_EQ(texts.at(9).value, "F");
    EXPECT_EQ(texts.at(10).value.substr(0, 11), "net 15 days");
    EXPECT_NE(platform::HeadlessBackend::ScreenText(machine).find("Brown, Carl"), std::string::npos);
}

// Esc in F5's list takes no return and leaves the invoice as it was, unsaved changes included.
TEST_F(InvoiceEntryTest, EscInTheReturnListLeavesTheInvoiceAsItWas) {
    chars("121526");  // the date: changed, so the invoice has something to save
    key(scan::kF5);
    esc();
    esc();
    chars("n");  // SAVENOW: asked, so the key is taken
    runScreen();
    EXPECT_TRUE(backend.scriptDone());
    EXPECT_EQ(texts.at(3).value, "    ");
    EXPECT_EQ(Read("INVINP.DB"), "");
}

TEST_F(InvoiceEntryTest, ADamagedAmountIsReportedAndNeverBilledAsNothing) {
    Write("TIMESH.DB", sheets + Line(' ', "0001", "02", std::numeric_limits<double>::quiet_NaN()));
    tab();
    chars("0001");
    try {
        runScreen();
        FAIL() << "no error";
    } catch (const platform::RuntimeError& error) {
        EXPECT_EQ(error.code(), 6);
    }
    EXPECT_EQ(Read("INVINP.DB"), "");
}

TEST_F(InvoiceEntryTest, NoReturnsGoesBackToTheMainScreen) {
    Write("RETINP.DB", "");
    answer('\r');
    EXPECT_THROW(runScreen(), platform::ReturnToMainScreen);
}

}  // namespace
}  // namespace records
