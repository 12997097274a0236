#include "platform/printer.h"

#include <gtest/gtest.h>

#include "platform/errors.h"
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

}  // namespace
}  // namespace platform
