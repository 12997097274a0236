#include "programs/datadir_lock.h"
#include "programs/options.h"
#include "programs/terminal_main.h"
#include "shell/startup.h"

// Alone on the data directory until every save takes the office's save lock; then shared.
constexpr platform::DirectoryUse kTaly15Use = platform::DirectoryUse::Exclusive;

int main(int argc, char** argv) {
    if (auto status = programs::AnswerStandardOptions(argc, argv, programs::kTaly15Text, programs::Arguments::Words)) return *status;
    if (!HoldDataDirectory("TALY15", kTaly15Use)) return 1;
    return RunOnTerminal("TALY15", [&] { return shell::RunTaly15(argc, argv); });
}
