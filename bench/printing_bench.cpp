// Figures for invoice printing over the installation's form library: a batch of 1,000 invoices
// among 100,000 (each printed twice as a job of its own, delivered, then marked and flushed) to
// the printer file and to a PDF folder (a document each), with 10,000 clients to look up. Usage:
// printing_bench [LIBRARY_DIR] (default: the build tree's library/ folder).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/screen_timing.h"
#include "console/video.h"
#include "platform/headless.h"
#include "platform/printer.h"
#include "records/batchprint.h"
#include "tests/records/invoice_fixture.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;
using bench::Clock, bench::Milliseconds;

namespace {

constexpr int kInvoices = 100000, kInRange = 1000, kClients = 10000;
constexpr int16_t kJanuary1993 = 4750;

void WriteFiles() {
    std::string invoices;
    invoices.reserve(static_cast<size_t>(kInvoices) * records::kInvoiceRecordLength);
    for (int i = 0; i < kInvoices; ++i) {
        records::testing::InvoiceRecord invoice;
        // Every hundredth invoice is of the day printed; the others are of other days, or printed.
        invoice.date = static_cast<int16_t>(i % 100 == 0 ? kJanuary1993 : kJanuary1993 + 1 + i % 300);
        if (i % 100 == 50) invoice.date = kJanuary1993, invoice.mark = 'P';
        char number[8];
        std::snprintf(number, sizeof number, "%04d", i % 10000);
        invoice.number = number;
        invoice.client = std::to_string(i % kClients);
        invoices += invoice.bytes();
    }
    std::ofstream("INVINP.DB", std::ios::binary | std::ios::trunc) << invoices;
    std::string clients;
    for (int i = 0; i < kClients; ++i)
        clients += records::testing::ClientRecord(std::to_string(i), "1 Elm Road", "Shelbyville", "IL", "62565");
    std::ofstream("CLIENT.DB", std::ios::binary | std::ios::trunc) << clients;
    std::ofstream("COMPINF.DBF", std::ios::binary | std::ios::trunc)
        << records::testing::CompanyRecord("Verdimo Tax Service", "12 Main Street", "Springfield", "IL", "62701");
}

// One batch of the day on the target; milliseconds.
double Batch(const std::string& target) {
    WriteFiles();
    platform::printer().setTarget(target);
    std::string file = "INVINP";
    const Clock::time_point start = Clock::now();
    records::PrintInvoiceBatch(file, "01-01-1993", "01-01-1993");
    const double ms = Milliseconds(Clock::now() - start);
    if (file != "INVINP") std::fprintf(stderr, "printing_bench: nothing printed\n");
    return ms;
}

}  // namespace

int main(int argc, char** argv) {
    support::DataDirectory data;
    if (!bench::CopyLibrary(argc, argv, data.path(), "printing_bench")) return 1;
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);

    const double file = Batch("PRINTER.PRN");
    std::printf("batch of %d among %d invoices to the printer file: %.0f ms (%.2f MB printed, syncs included; goal 1000 ms)\n",
                kInRange, kInvoices, file, static_cast<double>(fs::file_size("PRINTER.PRN")) / 1e6);
    fs::create_directory("pdf");
    const double pdf = Batch("pdf pdf");
    uintmax_t bytes = 0;
    for (const auto& entry : fs::directory_iterator("pdf")) bytes += entry.file_size();
    std::printf("batch of %d among %d invoices to a PDF folder: %.0f ms (%d pages, %.2f MB of PDF)\n", kInRange,
                kInvoices, pdf, 2 * kInRange, static_cast<double>(bytes) / 1e6);
    return 0;
}
