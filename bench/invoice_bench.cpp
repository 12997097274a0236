// Figures for Enter Invoices over the installation's form library with 100,000 returns and
// 1,000,000 time-sheet lines: opening the screen (the pick list of every return sorted by
// client name) and leaving the return number (the return looked up, the whole time-sheet file
// totalled, the client looked up). Usage: invoice_bench [LIBRARY_DIR].
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "bench/screen_timing.h"
#include "datafiles/returnfile.h"
#include "datafiles/timesheetfile.h"
#include "formmodel/lebytes.h"
#include "records/invoiceentry.h"
#include "tests/support/scratch.h"

using platform::CharKey;
using bench::Median;

namespace {

constexpr int kReturns = 100000, kLines = 1000000;

std::string Number(int i) {
    char text[5];
    std::snprintf(text, sizeof text, "%04d", i % 10000);
    return text;
}

void WriteOffice() {
    using namespace datafiles;
    std::string returns;
    returns.reserve(size_t{kReturns} * kReturnRecordLength);
    for (int i = 0; i < kReturns; ++i) {
        std::string record(kReturnRecordLength, ' ');
        record.replace(kReturnNumberSlot.offset, 4, Number(i));
        record.replace(kReturnClientSlot.offset, 4, Number(i * 7));
        const std::string name = "Client " + std::to_string((i * 7919) % kReturns);
        record.replace(kReturnClientNameSlot.offset, name.size(), name);
        const std::string description = "Individual return";
        record.replace(kReturnDescriptionSlot.offset, description.size(), description);
        returns += record;
    }
    std::ofstream(kReturnFile, std::ios::binary | std::ios::trunc) << returns;
    std::string lines;
    lines.reserve(size_t{kLines} * kTimeSheetRecordLength);
    for (int i = 0; i < kLines; ++i) {
        std::string record(kTimeSheetRecordLength, ' ');
        record.replace(kTimeSheetReturnSlot.offset, 4, Number(i % kReturns));
        record.replace(kTimeSheetWorkCodeSlot.offset, 2, "01");
        forms::PutDouble(reinterpret_cast<uint8_t*>(&record[kTimeSheetAmountSlot.offset]), 12.5);
        lines += record;
    }
    std::ofstream(kTimeSheetFile, std::ios::binary | std::ios::trunc) << lines;
}

}  // namespace

int main(int argc, char** argv) {
    const support::DataDirectory data("invoice_bench");
    if (!bench::CopyLibrary(argc, argv, data.path(), "invoice_bench")) return 1;
    WriteOffice();
    const platform::BiosKey esc = CharKey(27);
    std::vector<double> opening, leaving;
    for (int round = 0; round < 5; ++round) {
        // Tab to the return number, a number typed full (the cursor moves on), then Esc and No.
        const std::vector<double> times =
            bench::RunScreen("INVINP", records::InvoiceScreen,
                             {CharKey('\t'), CharKey('0'), CharKey('0'), CharKey('4'), CharKey('2'), esc, CharKey('N')});
        opening.push_back(times.at(0));
        leaving.push_back(times.at(5) - times.at(4));
    }
    std::printf("Enter Invoices with %d returns and %d time-sheet lines, median of 5:\n", kReturns, kLines);
    std::printf("  opening (pick list built and sorted): %7.1f ms\n", Median(opening));
    std::printf("  leaving the return number (return, time total, client): %7.1f ms\n", Median(leaving));
}
