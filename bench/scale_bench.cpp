// Figures for a large practice: the program's heavy steps on the scale office that scale_office
// makes (100,000 clients and returns, 10,000 employees, 1,000,000 time-sheet lines), each beside
// the time `cat` takes to read the files it reads, in the same run. The office is copied to a
// scratch directory first, since printing and the rebuild change it.
// Usage: scale_office OFFICE && scale_bench OFFICE
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "bench/screen_timing.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "records/batchprint.h"
#include "records/clients.h"
#include "records/employees.h"
#include "records/timesheets.h"
#include "records/returns.h"
#include "rebuild/rebuild.h"
#include "reports/report.h"
#include "records/invoiceentry.h"
#include "shell/mainloop.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;
using bench::Clock, bench::Median, bench::Milliseconds;
using platform::CharKey;

namespace {

double TimedCommand(const std::string& command) {
    const Clock::time_point start = Clock::now();
    if (std::system(command.c_str()) != 0) std::fprintf(stderr, "scale_bench: '%s' failed\n", command.c_str());
    return Milliseconds(Clock::now() - start);
}

// Reading the files once, as the steps below must at least.
double Cat(const std::vector<std::string>& files) {
    std::string command = "cat";
    for (const std::string& file : files) command += " " + file;
    return TimedCommand(command + " > /dev/null");
}

template <typename Run>
double MedianOf3(Run run) {
    std::vector<double> times;
    for (int i = 0; i < 3; ++i) times.push_back(run());
    return Median(times);
}

void Row(const char* step, double milliseconds, double cat) {
    std::printf("  %-46s %9.1f ms   (cat %6.1f ms)\n", step, milliseconds, cat);
}

double OpenScreen(const char* form, void (*screen)(forms::FormScreen&)) {
    return MedianOf3([&] { return bench::RunScreen(form, screen, {CharKey(27)}).at(0); });
}

// From the start of the program to the main screen waiting for a key.
double StartToMainScreen() {
    return MedianOf3([] {
        platform::FakeClock clock;
        bench::TimedBackend backend(clock);
        platform::MachineScope scope(backend, clock);
        for (const platform::BiosKey key : {CharKey('x'), platform::ExtendedKey(platform::scan::kRight), CharKey('Q'), CharKey('\r')})
            backend.key(key);
        const Clock::time_point start = Clock::now();
        shell::Taly15 program;
        const char* argv[] = {"TALY15"};
        if (shell::StartUp(program, 1, argv)) shell::RunFromOpeningScreen(program);
        // The second key is taken by the main screen's menu bar.
        return Milliseconds(backend.deliveries.at(1) - start);
    });
}

constexpr int kBatchSize = 1000;

// The invoices with only the first `pending` unprinted ones left unprinted.
std::string WithPending(std::string invoices, int pending) {
    constexpr size_t kMark = 261;
    for (size_t at = 0; at + records::kInvoiceRecordLength <= invoices.size(); at += records::kInvoiceRecordLength) {
        char& mark = invoices[at + kMark];
        if (mark != 'P' && pending-- <= 0) mark = 'P';
    }
    return invoices;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: scale_bench OFFICE (a directory made by scale_office)\n");
        return 2;
    }
    const fs::path office = fs::absolute(argv[1]);
    const support::DataDirectory data("scale_bench");
    std::error_code error;
    fs::copy(office, data.path(), fs::copy_options::overwrite_existing | fs::copy_options::recursive, error);
    if (error) {
        std::fprintf(stderr, "scale_bench: %s: %s\n", office.c_str(), error.message().c_str());
        return 1;
    }
    std::printf("the scale office of %s:\n", office.c_str());
    TimedCommand("cat * > /dev/null");  // everything in the page cache, as on a machine in use
    // The copy's writes go to the disk now: else the first saves that flush wait for them.
    ::sync();

    Row("start to the main screen", StartToMainScreen(), Cat({"COMPINF.DBF", "TALY15.QSL", "TALY15.QFL"}));
    Row("opening Clients", OpenScreen("CLIENT", records::ClientScreen), Cat({"CLIENT.DB", "CLIENT.NDX"}));
    Row("opening Returns", OpenScreen("RETINP", records::ReturnScreen), Cat({"RETINP.DB", "CLIENT.NDX"}));
    Row("opening Employees", OpenScreen("EMPLOY", records::EmployeeScreen), Cat({"EMPLOY.DB", "EMPLOY.NDX"}));
    Row("opening Time Sheet", OpenScreen("TIMESH", records::TimeSheetScreen),
        Cat({"TIMESH.DB", "RETINP.DB", "EMPLOY.DB", "WORKCO.DB"}));
    Row("opening Enter Invoices", OpenScreen("INVINP", records::InvoiceScreen), Cat({"RETINP.DB", "TIMESH.DB"}));
    const double leaving = MedianOf3([] {
        const std::vector<double> times = bench::RunScreen(
            "INVINP", records::InvoiceScreen,
            {CharKey('\t'), CharKey('0'), CharKey('0'), CharKey('4'), CharKey('2'), CharKey(27), CharKey('N')});
        return times.at(5) - times.at(4);
    });
    Row("leaving the invoice's return number", leaving, Cat({"RETINP.DB", "TIMESH.DB", "CLIENT.DB"}));

    const std::string invoices = WithPending(support::ReadFile("INVINP.DB"), kBatchSize);
    const double batch = MedianOf3([&] {
        support::WriteFile("INVINP.DB", invoices);
        fs::remove("PRINTER.PRN");
        ::sync();
        platform::FakeClock clock;
        platform::HeadlessBackend backend(clock);
        platform::MachineScope scope(backend, clock);
        platform::printer().setTarget("PRINTER.PRN");
        std::string file = "INVINP";
        const Clock::time_point start = Clock::now();
        records::PrintInvoiceBatch(file, "", "12-31-2030");
        return Milliseconds(Clock::now() - start);
    });
    const size_t printed = fs::exists("PRINTER.PRN") ? fs::file_size("PRINTER.PRN") : 0;
    Row("batch print of 1,000 pending invoices", batch, Cat({"INVINP.DB", "CLIENT.DB"}));
    std::printf("  (%zu bytes printed)\n", printed);

    const double employ3 = MedianOf3([] {
        platform::FakeClock clock;
        platform::HeadlessBackend backend(clock);
        platform::MachineScope scope(backend, clock);
        const reports::DateRange always{std::numeric_limits<int>::min(), std::numeric_limits<int>::max()};
        const Clock::time_point start = Clock::now();
        const reports::Report report = reports::MakeReport(*reports::FindReport("EMPLOY3"), always);
        return Milliseconds(Clock::now() - start);
    });
    Row("report EMPLOY3 over every date", employ3, Cat({"TIMESH.DB", "EMPLOY.DB", "WORKCO.DB"}));

    const double cat = Cat({"TIMESH.DB", "INVINP.DB", "RETINP.DB", "EMPLOY.DB"});
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    const Clock::time_point start = Clock::now();
    if (rebuild::RunRebuild() != 0) std::fprintf(stderr, "scale_bench: the rebuild did not finish\n");
    Row("rebuild of the four files (TALY15-2)", Milliseconds(Clock::now() - start), cat);
}
