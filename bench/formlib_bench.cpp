// Opening a form as the screens do (screen image, field count, fields, field texts shown), and
// compiling a library, timed. Prints figures; never fails.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "designer/compiler.h"
#include "forms/formlib.h"
#include "forms/scrndisp.h"
#include "forms/scrnlib.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "tests/support/scratch.h"

namespace {

// A full-screen form with 40 text fields, help texts and one formula.
std::string Source() {
    std::string text = "form BENCH\nwindow 1 1 25 80\npalette\nA 1F\nB 70\nscreen\n";
    // Each row is 80 characters between bars, then 80 palette letters, one for each column: A for
    // the left half, B for the right.
    for (int r = 1; r <= 25; ++r) text += "|" + std::string(80, r % 2 ? '.' : ' ') + "|" + std::string(40, 'A') + std::string(40, 'B') + "\n";
    text += "fields\n";
    // Odd fields sit in columns 5-34 and even ones in 45-74, so no two overlap: F2 and F3 share
    // row 3 (2 + 2 / 2 and 2 + 3 / 2), F1 is alone on row 2 and F40 on row 22, inside the 25 rows.
    for (int k = 1; k <= 40; ++k)
        text += "F" + std::to_string(k) + " Text " + std::to_string(2 + k / 2) + " " + std::to_string(k % 2 ? 5 : 45) + "-" +
                std::to_string(k % 2 ? 34 : 74) + " - - - - - - - -\n";
    text += "help\n";
    for (int k = 1; k <= 40; ++k) text += "F" + std::to_string(k) + " = Help for field " + std::to_string(k) + "\n";
    return text + "formulas\nF40 = F1 F2\n";
}

template <typename F>
double MicrosecondsPer(int runs, F&& body) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < runs; ++i) body();
    // The mean over the runs, the first one included; runs must not be zero.
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count() / runs;
}

}  // namespace

int main() {
    const support::DataDirectory data("formlib_bench");

    std::vector<designer::Diagnostic> diagnostics;
    designer::FormSource form;
    designer::ParseFormSource(Source(), "bench.form", form, diagnostics);
    designer::LibraryFiles files;
    // Parsing is done once above, outside the timing.
    const double compile = MicrosecondsPer(200, [&] { designer::CompileLibrary({form}, files, diagnostics); });
    // Each temporary stream is closed at the end of its statement, so both files are complete
    // before the first opening.
    std::ofstream("TALY15.QSL", std::ios::binary) << files.screenLibrary;
    std::ofstream("TALY15.QFL", std::ios::binary) << files.fieldLibrary;

    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    forms::FieldDefTable defs;
    forms::FieldTextTable texts;
    // Every pass is given the same two tables. LoadFormTables has to come before ShowFields, which
    // takes them in the opposite order.
    const double open = MicrosecondsPer(2000, [&] {
        int option = 0, error = 0;
        forms::ShowFormScreen("TALY15", "BENCH", 0, option, error);
        forms::LoadFormTables("TALY15", "BENCH", defs, texts, error);
        forms::ShowFields(0, 0, texts, defs);
    });
    std::printf("compile one full-screen form of 40 fields: %8.1f us\n", compile);
    std::printf("open it (screen, count, load, show fields): %8.1f us\n", open);
    std::printf("screen library %zu bytes, field library %zu bytes\n", files.screenLibrary.size(), files.fieldLibrary.size());

    // Done while the machine and the data directory still exist, since locals are destroyed only
    // after the return.
    platform::files().closeAll();
    return 0;
}
