// The rebuild utility: works on the files of the current directory. TALY15 starts it without
// arguments; --check only reads the files and says what is wrong with them.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "platform/savelock.h"
#include "programs/datadir_lock.h"
#include "programs/options.h"
#include "programs/terminal_main.h"
#include "programs/rebuildrun.h"
#include "records/datacheck.h"

namespace {

// Read-only: the directory is not locked, since a lock file would be written, and clerks may
// be working; the files are read between their saves.
int CheckData() {
    platform::WatchDataDirectory();
    std::vector<records::CheckedFile> files;
    platform::ReadBetweenSaves([&] { files = records::CheckDataFiles("TALY15.QSL"); });
    const std::string report = records::DataCheckReport(files);
    std::fwrite(report.data(), 1, report.size(), stdout);
    return records::DataAreSound(files) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const auto& text = programs::kRebuildText;
    if (auto status = programs::AnswerStandardOptions(argc, argv, text, programs::Arguments::Own)) return *status;
    if (argc == 2 && std::string_view(argv[1]) == "--check") return CheckData();
    if (argc > 1) return programs::UnknownOption(argv[1], text);
    if (!HoldDataDirectory("TALY15-2", platform::DirectoryUse::Exclusive)) return 1;
    return RunOnTerminal("TALY15-2", [] { return programs::RunRebuildProgram(); });
}
