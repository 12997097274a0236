#include "shell/errorhandler.h"

#include "platform/diskio.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "records/batchprint.h"
#include "tests/shell/shell_fixture.h"

namespace shell {
namespace {

using testing::ShellTest;

TEST(ErrorHandler, MessageFormOfEachCode) {
    struct Case {
        int code;
        const char* form;
    };
    // Every code the platform raises has a form that says what happened; the rest share EC99.
    const Case cases[] = {
        {7, "EC07"},  {11, "EC11"}, {14, "EC14"}, {25, "EC25"}, {27, "EC27"}, {52, "EC52"}, {53, "EC53"},
        {54, "EC54"}, {55, "EC55"}, {57, "EC57"}, {59, "EC59"}, {61, "EC61"}, {62, "EC62"}, {63, "EC63"},
        {64, "EC64"}, {67, "EC67"}, {68, "EC68"}, {70, "EC70"}, {75, "EC75"}, {76, "EC76"}, {5, "EC99"},
        {13, "EC99"}, {0, "EC99"},    {-61, "EC99"}, {161, "EC99"},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorFormName(c.code), c.form) << c.code;
}

TEST(ErrorHandler, LogRecordLaysOutDateTimeAndCode) {
    // A record has a fixed 25 bytes: 10 for the date, 2 blanks, 8 for the time, 3 blanks and 2 for
    // the code. A code of one digit is padded on the right and 100 is cut to "10", so later
    // records keep their offsets.
    EXPECT_EQ(ErrorLogRecord("12-22-2026", "09:00:00", 53), "12-22-2026  09:00:00   53");
    EXPECT_EQ(ErrorLogRecord("12-22-2026", "09:00:00", 7), "12-22-2026  09:00:00   7 ");
    EXPECT_EQ(ErrorLogRecord("12-22-2026", "09:00:00", 100), "12-22-2026  09:00:00   10");
    EXPECT_EQ(ErrorLogRecord("12-22-2026", "09:00:00", 100).size(), 25u);
}

class HandlerTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        BuildShellLibrary();
    }
    menus::ScreenSetup setup;
};

TEST_F(HandlerTest, LogsInTimeOrderShowsTheMessageAndClosesAllFiles) {
    Write("ERCODE.DBF", std::string(25, 'o'));  // an earlier failure
    auto& files = platform::files();
    files.open(3, "OTHER.DB", platform::FileMode::Random, 10);
    fillScreen('-', 0x07);
    backend.idleLimit = 20;
    backend.text("q");  // no answer: the message stays
    EXPECT_THROW(HandleError(platform::RuntimeError(63), "TALY15.QSL", setup), platform::ScriptExhausted);
    EXPECT_EQ(charAt(10, 20), 'e');
    EXPECT_EQ(Read("ERCODE.DBF"), std::string(25, 'o') + "12-22-2026  09:00:00   63");

    clock.set({2027, 1, 2, 13, 4, 5, 0});
    files.closeAll();
    files.open(3, "OTHER.DB", platform::FileMode::Random, 10);
    backend.text("\r");
    HandleError(platform::RuntimeError(25), "TALY15.QSL", setup);
    EXPECT_EQ(Read("ERCODE.DBF").substr(50), "01-02-2027  13:04:05   25");
    EXPECT_FALSE(files.isOpen(3));
}

TEST_F(HandlerTest, TooManyFilesClosesThemBeforeLogging) {
    auto& files = platform::files();
    for (int n = 1; n <= platform::FileTable::kMaxFiles; ++n)
        files.open(n, "F" + std::to_string(n) + ".DB", platform::FileMode::Random, 10);
    backend.text("\r");
    HandleError(platform::RuntimeError(67), "TALY15.QSL", setup);
    EXPECT_EQ(Read("ERCODE.DBF"), "12-22-2026  09:00:00   67");
    for (int n = 1; n <= platform::FileTable::kMaxFiles; ++n) EXPECT_FALSE(files.isOpen(n));
}

// A printer failure is logged with its number; a printer file that the full disk stops has a
// message of its own, and a batch that stopped says in its own words which invoice and why.
TEST_F(HandlerTest, PrinterFailuresAreToldWithWhatWentWrong) {
    const platform::PrinterFailure full(platform::kDiskFull, "the printer file PRINTER.PRN cannot be written because the disk is full");
    const platform::PrinterFailure paper(platform::kOutOfPaper, "the printer /dev/usb/lp0 is out of paper");
    struct Case {
        const platform::RuntimeError& failure;
        char shown;  // the fill of the message form at row 10, column 20
    };
    for (const Case& c : {Case{full, 'f'}, Case{paper, 'e'}, Case{platform::RuntimeError(platform::kDiskFull), 'e'}}) {
        backend.idleLimit = 20;
        backend.text("q");  // no answer: the message stays
        EXPECT_THROW(HandleError(c.failure, "TALY15.QSL", setup), platform::ScriptExhausted);
        EXPECT_EQ(charAt(10, 20), c.shown) << c.failure.what();
        fillScreen('-', 0x07);
    }

    std::filesystem::remove("ERCODE.DBF");
    const records::InvoiceNotPrinted stopped("0042", "Smith, Anna", 2, full);
    EXPECT_THROW(HandleError(stopped, "TALY15.QSL", setup), platform::ScriptExhausted);
    EXPECT_EQ(Read("ERCODE.DBF").substr(22), " 61");
    std::string said;  // the box's lines as one text
    for (int r = 1; r <= 25; ++r) {
        const std::string line = row(r);
        const size_t left = line.find("║"), right = line.rfind("║");
        if (left == std::string::npos || right <= left) continue;
        for (const char c : line.substr(left + 3, right - left - 3))
            if (c != ' ' || (!said.empty() && said.back() != ' ')) said += c;
        if (!said.empty() && said.back() != ' ') said += ' ';
    }
    for (const char* part : {"Invoice 0042 (Smith, Anna) did not print: the printer file PRINTER.PRN cannot be",
                             "2 invoices before it printed", "noted in the error log, ERCODE.DBF."})
        EXPECT_NE(said.find(part), std::string::npos) << said;
}

// The log is appended when it can be; when it cannot, the message is still shown and the caller
// learns why, to say it.
TEST_F(HandlerTest, ALogThatCannotBeWrittenStillShowsTheMessage) {
    auto& files = platform::files();
    std::filesystem::create_directory("ERCODE.DBF");
    files.open(3, "OTHER.DB", platform::FileMode::Random, 10);
    backend.text("\r");
    EXPECT_EQ(HandleError(platform::RuntimeError(63), "TALY15.QSL", setup), platform::kPathFileAccess);
    EXPECT_TRUE(backend.scriptDone());  // the message took its answer
    EXPECT_FALSE(files.isOpen(3));

    std::filesystem::remove("ERCODE.DBF");
    platform::faults::FailWrite(1, platform::faults::Kind::DiskFull, true);
    backend.text("\r");
    EXPECT_EQ(HandleError(platform::RuntimeError(63), "TALY15.QSL", setup), platform::kDiskFull);
    platform::faults::Clear();
    EXPECT_TRUE(backend.scriptDone());
    EXPECT_EQ(Read("ERCODE.DBF").size() % kErrorLogRecordLength, 0u);
}

}  // namespace
}  // namespace shell
