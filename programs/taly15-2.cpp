// The rebuild utility: takes no arguments, works on the files of the current directory.
#include "programs/datadir_lock.h"
#include "programs/terminal_main.h"
#include "rebuild/rebuild.h"

int main() {
    if (!HoldDataDirectory("TALY15-2")) return 1;
    return RunOnTerminal("TALY15-2", [] { return rebuild::RunRebuild(); });
}
