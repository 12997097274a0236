// The rebuild utility: takes no arguments, works on the files of the current directory.
#include "programs/datadir_lock.h"
#include "programs/options.h"
#include "programs/terminal_main.h"
#include "rebuild/rebuild.h"

int main(int argc, char** argv) {
    if (auto status = programs::AnswerStandardOptions(argc, argv, programs::kRebuildText, programs::Arguments::None)) return *status;
    if (!HoldDataDirectory("TALY15-2")) return 1;
    return RunOnTerminal("TALY15-2", [] { return rebuild::RunRebuild(); });
}
