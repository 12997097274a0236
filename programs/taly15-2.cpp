// The rebuild utility: works on the files of the current directory. TALY15 starts it without
// arguments; --check only reads the files and says what is wrong with them.
#include <cstdio>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/savelock.h"
#include "programs/datadir_lock.h"
#include "programs/options.h"
#include "programs/terminal_main.h"
#include "programs/rebuildrun.h"
#include "records/datacheck.h"

namespace {

// The check could not look at everything: nothing is said about the files.
constexpr int kCheckNotMade = 3;

// Read-only: the directory is not locked, since a lock file would be written, and clerks may
// be working; the files are read between their saves.
int CheckData() {
    std::vector<records::CheckedFile> files;
    try {
        platform::WatchDataDirectory();
        platform::ReadBetweenSaves([&] { files = records::CheckDataFiles("TALY15.QSL"); });
    } catch (const std::bad_alloc&) {
        std::fputs("TALY15-2: there is not enough memory for the check\n", stderr);
        return kCheckNotMade;
    } catch (const platform::RuntimeError& error) {
        std::fprintf(stderr, "TALY15-2: the check could not read the files: %s\n", error.what());
        return kCheckNotMade;
    }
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
