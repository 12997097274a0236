// Figures for the record and notes files: saves (each flushed to disk) and reads of records
// with notes, in a scratch directory under the system's temporary directory.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "forms/taly15io.h"
#include "platform/files.h"
#include "tests/support/scratch.h"

using namespace forms;

namespace {

// Times three passes over the same 500 records: writing them in order, reading each and writing it
// back one character shorter, and reading them repeatedly. The passes depend on their order, as
// the later ones work on what the first wrote. One text table serves them all and carries the
// notes in and out.
double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main() {
    const support::DataDirectory data("taly15io_bench");

    // About a client record: 215 bytes with one notes field.
    FieldDefTable defs(3);
    defs[0].setFieldCount(2);
    defs[1].setFieldType(FieldType::Text);
    defs[1].setRecordLen(211);
    defs[2].setFieldType(FieldType::Notes);
    defs[2].setRecordLen(4);
    ComputeRecordPositions(defs, 0);
    FieldTextTable texts(defs.size());
    OpenRecordFile("BENCH", texts, defs);

    const int records = 500;
    const std::string notes(300, 'n');
    auto start = std::chrono::steady_clock::now();
    for (int n = 1; n <= records; ++n) {
        texts[2].value = notes.substr(0, 100 + n % 200);
        WriteRecord(n, texts, defs);
    }
    const double appendSeconds = Seconds(start);

    start = std::chrono::steady_clock::now();
    for (int n = 1; n <= records; ++n) {
        ReadRecord(n, texts, defs);
        texts[2].value.pop_back();  // shrinks: the slot is reused
        WriteRecord(n, texts, defs);
    }
    const double replaceSeconds = Seconds(start);

    start = std::chrono::steady_clock::now();
    const int rounds = 20;
    for (int round = 0; round < rounds; ++round)
        for (int n = 1; n <= records; ++n) ReadRecord(n, texts, defs);
    const double readSeconds = Seconds(start);

    std::printf("append with notes: %8.1f us per save (%d saves)\n", appendSeconds / records * 1e6,
                records);
    std::printf("read and replace:  %8.1f us per save\n", replaceSeconds / records * 1e6);
    std::printf("read with notes:   %8.2f us per record\n", readSeconds / (rounds * records) * 1e6);

    platform::files().closeAll();
    return 0;
}
