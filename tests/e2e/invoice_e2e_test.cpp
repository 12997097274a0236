// Billing a return in a real terminal: the unbilled time totalled and marked billed once, the
// pick list in client-name order, browsing and deleting an invoice, F10 without a return, and
// nothing to invoice.
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "formmodel/lebytes.h"
#include "tests/e2e/fixture.h"

namespace e2e {
namespace {

using namespace std::chrono_literals;
// Drives the invoice screen key by key through tmux and then checks both the screen and the bytes
// of the data files. Each test writes its return and time records with Return and Line before the
// program starts, opens the screen from the main menu, acts, and reads the results back, taking
// amounts out of the invoice record with Real. Most file checks come after a short sleep or a
// screen wait, because the program writes in its own process. A data file that was never created
// reads as an empty string, so "nothing saved" is checked as "".
class Invoices : public ProgramTest {
protected:
    // Counts its three steps right from the state start leaves the main screen in, so call it
    // straight after start.
    static void openEnterInvoices(Tmux& session) { press(session, {"Right", "Right", "Right", "Enter"}); }
};

// Builds a 113-byte return record by laying fields over blanks. Number and client must be exactly
// four characters: replace swaps four bytes for whatever it is given, so a number of "12" would
// leave 111 bytes and shift every later field. Byte 0 stays blank, which marks a record in use.
std::string Return(const char* number, const char* client, const char* name, const char* description) {
    std::string record(113, ' ');
    record.replace(1, 4, number);
    record.replace(5, 4, client);
    record.replace(9, std::strlen(name), name);
    record.replace(41, std::strlen(description), description);
    return record;
}

// Builds a 131-byte time line: the mark in byte 0, the return number at 31, the work code at 66,
// the amount as a binary double in bytes 122 to 129 and the billed flag in the last byte, 130.
// Lines are simply joined to make a file, so line n starts at n * 131.
std::string Line(char mark, const char* number, const char* code, double amount, char billed = ' ') {
    std::string record(131, ' ');
    record[0] = mark;
    record.replace(31, 4, number);
    record.replace(66, 2, code);
    // Overwrites bytes in place and cannot lengthen the string, so the record has to have its full
    // size by now.
    forms::PutDouble(reinterpret_cast<uint8_t*>(&record[122]), amount);
    record[130] = billed;
    return record;
}

// Reads without a bounds check, so callers first assert that the record has its full 262 bytes.
double Real(const std::string& record, size_t offset) {
    return forms::GetDouble(reinterpret_cast<const uint8_t*>(record.data() + offset));
}

// Follows one invoice from pick list to deletion. The six time lines cover the cases for return
// 0001: three open lines, one already billed, one marked '!', and one that belongs to another
// return.
TEST_F(Invoices, AReturnsUnbilledTimeIsBilledOnceAndTheInvoiceBrowsedAndDeleted) {
    write("RETINP.DB", Return("0001", "C001", "Smith, Anna", "Individual return 1040") +
                           Return("0002", "C002", "Adams, Bea", "1040EZ") + Return("0003", "C003", "Brown, Carl", "1120S"));
    // Only the first three lines count for return 0001: 10 + 20 + 5 = 35. The 7 is already billed,
    // the 9 is on a line marked '!', and the 11 belongs to 0002.
    const std::string sheets = Line(' ', "0001", "01", 10) + Line(' ', "0001", "01", 20) + Line(' ', "0001", "03", 5) +
                               Line(' ', "0001", "01", 7, 'B') + Line('!', "0001", "01", 9) + Line(' ', "0002", "01", 11);
    write("TIMESH.DB", sheets);
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    openEnterInvoices(session);
    ASSERT_TRUE(session.waitFor("F10")) << session.screen();
    // The pick list runs in client-name order.
    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    const std::string list = settled(session);
    const size_t adams = list.find("Adams, Bea"), brown = list.find("Brown, Carl"), smith = list.find("Smith, Anna");
    // Checking Smith alone is enough: npos is the largest size_t, so the two comparisons below can
    // hold only if Adams and Brown were found as well.
    ASSERT_NE(smith, std::string::npos) << list;
    EXPECT_LT(adams, brown);
    EXPECT_LT(brown, smith);
    press(session, {"Down", "Down", "Enter"});  // Smith
    ASSERT_TRUE(session.waitFor("Individual return")) << session.screen();
    press(session, {"Tab", "Tab"});  // leaving the return number totals its time
    ASSERT_TRUE(session.waitFor("35.00")) << session.screen();
    press(session, {"F3"});
    std::this_thread::sleep_for(300ms);
    const std::string invoices = read("INVINP.DB");
    // Exactly one record, and an ASSERT because the reads by offset below need all 262 bytes.
    ASSERT_EQ(invoices.size(), 262u);
    // The return number in bytes 3 to 6 with the client number directly after it.
    EXPECT_EQ(invoices.substr(3, 8), "0001C001");
    EXPECT_EQ(invoices.substr(11, 11), "Smith, Anna");
    EXPECT_DOUBLE_EQ(Real(invoices, 62), 35.0);
    EXPECT_DOUBLE_EQ(Real(invoices, 70), 35.0);
    EXPECT_DOUBLE_EQ(Real(invoices, 114), 35.0);
    std::string billed = sheets;
    for (const size_t line : {0, 1, 2, 4}) billed[line * 131 + 130] = 'B';
    EXPECT_EQ(read("TIMESH.DB"), billed);
    // The same return again has nothing left to bill.
    press(session, {"Tab"});
    // Filling the four-character number sets off the totalling by itself; no Tab follows.
    type(session, "0001");
    ASSERT_TRUE(session.waitFor("No Unbilled Time")) << session.screen();
    press(session, {"Enter"});
    std::this_thread::sleep_for(200ms);
    press(session, {"F6"});
    ASSERT_TRUE(session.waitFor("Smith, Anna")) << session.screen();
    press(session, {"F7"});
    ASSERT_TRUE(session.waitFor("Delete Record")) << session.screen();
    press(session, {"y"});
    std::this_thread::sleep_for(300ms);
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    // Deleting only puts '!' in the record's first byte; the record stays in the file.
    EXPECT_EQ(read("INVINP.DB")[0], '!');
    // Deleting the invoice does not release its time: the lines stay billed.
    EXPECT_EQ(read("TIMESH.DB"), billed);
    quit(session);
}

// F10 prints in the layout of Set Up Forms to the printer file, then bills and saves.
TEST_F(Invoices, F10PrintsInEachLayoutThenMarksTheInvoicePrinted) {
    // Each layout has its letter in its own position of the three-byte file. Every pass runs a new
    // program over the same directory.
    for (const char* layout : {"P  ", " Q ", "  S"}) {
        write("FORMSEL.DB", layout);
        write("RETINP.DB", Return("0001", "C001", "Smith, Anna", "Individual return 1040"));
        write("TIMESH.DB", Line(' ', "0001", "01", 10) + Line(' ', "0001", "03", 5));
        // Emptied so that the size check below sees this pass's invoice alone; the printer file is
        // emptied likewise, so that the searches cannot match an earlier page.
        write("INVINP.DB", "");
        write("PRINTER.PRN", "");
        Tmux session(TALY15_PATH, data_.string());
        start(session);
        openEnterInvoices(session);
        ASSERT_TRUE(session.waitFor("F10")) << session.screen();
        press(session, {"Tab"});
        type(session, "0001");
        ASSERT_TRUE(session.waitFor("15.00")) << session.screen();
        press(session, {"F10"});
        std::this_thread::sleep_for(400ms);
        press(session, {"Escape"});
        ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
        const std::string printed = read("PRINTER.PRN");
        EXPECT_NE(printed.find("Smith, Anna"), std::string::npos) << layout;
        EXPECT_NE(printed.find("15.00"), std::string::npos) << layout;
        // Of the three layouts, only P prints this label, so its presence must agree with the
        // letter, both ways.
        EXPECT_EQ(printed.find("Invoice #: ") != std::string::npos, layout[0] == 'P') << layout;
        const std::string invoices = read("INVINP.DB");
        ASSERT_EQ(invoices.size(), 262u) << layout;
        // The last byte of the invoice record is its printed mark.
        EXPECT_EQ(invoices[261], 'P');
        EXPECT_EQ(read("TIMESH.DB")[130], 'B');
        quit(session);
    }
}

// F10 says at the foot which invoice went where: here the PDF file it became.
TEST_F(Invoices, F10SaysWhereTheInvoiceWentUntilTheNextKey) {
    write("TALY15.INI", "printer = pdf invoices\nsound = off\n");
    std::filesystem::create_directory(data_ / "invoices");
    write("RETINP.DB", Return("0001", "C001", "Smith, Anna", "Individual return 1040"));
    write("TIMESH.DB", Line(' ', "0001", "01", 10));
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    openEnterInvoices(session);
    ASSERT_TRUE(session.waitFor("F10")) << session.screen();
    // Kept from before the print, to compare with the foot once a key has cleared the message.
    const std::string foot = row(settled(session), 25);
    press(session, {"Tab"});
    type(session, "0001");
    ASSERT_TRUE(session.waitFor("10.00")) << session.screen();
    press(session, {"F10"});
    // Waits for the part of the message that is known beforehand; the file's name is taken from
    // the directory afterwards.
    ASSERT_TRUE(session.waitFor(" printed to invoices/")) << session.screen();
    std::vector<std::string> documents;
    for (const auto& document : std::filesystem::directory_iterator(data_ / "invoices"))
        documents.push_back("invoices/" + document.path().filename().string());
    ASSERT_EQ(documents.size(), 1u);
    const std::string said = row(settled(session), 25);
    EXPECT_NE(said.find("Invoice 0001 printed to " + documents[0]), std::string::npos) << said;
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(row(settled(session), 25), foot);
    quit(session);
}

// F10 on an invoice without a return prints and saves nothing; a return taken from F5 then has
// its time totalled at once, and Esc offers to save the invoice with it.
TEST_F(Invoices, F10WithoutAReturnIsRefusedAndAReturnTakenFromTheListIsOfferedForSaving) {
    write("RETINP.DB", Return("0001", "C001", "Smith, Anna", "Individual return 1040"));
    const std::string sheets = Line(' ', "0001", "01", 10) + Line(' ', "0001", "03", 5);
    write("TIMESH.DB", sheets);
    write("PRINTER.PRN", "");
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    openEnterInvoices(session);
    ASSERT_TRUE(session.waitFor("F10")) << session.screen();
    press(session, {"F10"});
    ASSERT_TRUE(session.waitFor("Return Not Found")) << session.screen();
    press(session, {"Enter"});
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(read("PRINTER.PRN"), "");
    // The test never writes this file, so "" holds whether it is missing or empty.
    EXPECT_EQ(read("INVINP.DB"), "");
    press(session, {"F5"});
    ASSERT_TRUE(session.waitFor("LOOKUP")) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("15.00")) << session.screen();  // before the cursor moves on
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("Save Changes")) << session.screen();
    press(session, {"y"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    const std::string invoices = read("INVINP.DB");
    ASSERT_EQ(invoices.size(), 262u);
    EXPECT_EQ(invoices.substr(3, 8), "0001C001");
    EXPECT_DOUBLE_EQ(Real(invoices, 62), 15.0);
    EXPECT_EQ(read("TIMESH.DB")[130], 'B');
    quit(session);
}

// The printer is a command that exits with a failure. Printing comes before saving and billing, so
// both files must be as they were, and the invoice screen closes once the message is answered.
TEST_F(Invoices, AFailingPrinterLeavesTheInvoiceUnsavedAndTheTimeUnbilled) {
    write("TALY15.INI", "printer = | false\n");
    write("RETINP.DB", Return("0001", "C001", "Smith, Anna", "Individual return 1040"));
    const std::string sheets = Line(' ', "0001", "01", 10);
    write("TIMESH.DB", sheets);
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    openEnterInvoices(session);
    ASSERT_TRUE(session.waitFor("F10")) << session.screen();
    press(session, {"Tab"});
    type(session, "0001");
    ASSERT_TRUE(session.waitFor("10.00")) << session.screen();
    press(session, {"F10"});
    ASSERT_TRUE(session.waitFor("Printer Fault")) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(read("INVINP.DB"), "");
    EXPECT_EQ(read("TIMESH.DB"), sheets);
    quit(session);
}

// A printer file the disk has no room for (here one that a file size limit of 1 KB keeps from
// growing) is said as such, and nothing is saved; a printer named in the settings while the program runs is
// the one the next print takes.
TEST_F(Invoices, AFullDiskUnderThePrinterFileIsSaidSoAndAChangedPrinterIsTakenAtTheNextPrint) {
    write("RETINP.DB", Return("0001", "C001", "Smith, Anna", "Individual return 1040"));
    const std::string sheets = Line(' ', "0001", "01", 10);
    write("TIMESH.DB", sheets);
    // With 1000 of the 1024 bytes used, 24 are left, too few for the page, while the small data
    // files stay under the same limit.
    const std::string earlier(1000, '-');  // jobs printed before
    write("PRINTER.PRN", earlier);
    // The limit covers every file the program writes. Ignoring XFSZ, which lasts across exec,
    // makes an oversized write return an error instead of killing the program, and exec puts the
    // program in the shell's place, so the exit status quit checks is its own.
    Tmux session("/bin/bash", data_.string(), {"-c", "trap '' XFSZ; ulimit -f 1; exec '" + std::string(TALY15_PATH) + "'"});
    start(session);
    // Returns nothing, as the ASSERT macros require. It serves both prints, since the failed one
    // leaves the time unbilled and the total is 10.00 again.
    const auto printTheInvoice = [&] {
        ASSERT_TRUE(session.waitFor("F10")) << session.screen();
        press(session, {"Tab"});
        type(session, "0001");
        ASSERT_TRUE(session.waitFor("10.00")) << session.screen();
        press(session, {"F10"});
    };
    openEnterInvoices(session);
    printTheInvoice();
    ASSERT_TRUE(session.waitFor("The printer file cannot be written because the")) << session.screen();
    EXPECT_NE(settled(session).find("disk is full"), std::string::npos);
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    EXPECT_EQ(read("INVINP.DB"), "");
    EXPECT_EQ(read("TIMESH.DB"), sheets);
    EXPECT_EQ(read("PRINTER.PRN"), earlier);  // no page cut short
    // The error log must end right after this code at byte 22, so it holds a single entry; substr
    // throws if the file is shorter than 22 bytes.
    EXPECT_EQ(read("ERCODE.DBF").substr(22), " 61");

    write("TALY15.INI", "printer = | cat\n");  // a command that takes the page
    click(session, 3, 45);  // Enter Invoices, in the menu that the main screen opens again
    printTheInvoice();
    std::this_thread::sleep_for(400ms);
    press(session, {"Escape"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    const std::string invoices = read("INVINP.DB");
    ASSERT_EQ(invoices.size(), 262u);
    EXPECT_EQ(invoices[261], 'P');
    EXPECT_EQ(read("TIMESH.DB")[130], 'B');
    quit(session);
}

// No return file is written, so the screen has nothing to offer. Row 10 must read as it did before
// the message, and quit then shows that the menu still takes mouse and keys.
TEST_F(Invoices, NothingToInvoiceGoesBackToAUsableMainScreen) {
    Tmux session(TALY15_PATH, data_.string());
    start(session);
    const std::string before = withoutTime(settled(session));
    openEnterInvoices(session);
    ASSERT_TRUE(session.waitFor("Nothing to Invoice")) << session.screen();
    press(session, {"Enter"});
    ASSERT_TRUE(session.waitFor("File Maintance")) << session.screen();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(row(withoutTime(settled(session)), 10), row(before, 10));
    quit(session);
}

}  // namespace
}  // namespace e2e
