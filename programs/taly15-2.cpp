// The rebuild utility: takes no arguments, works on the files of the current directory.
#include "programs/terminal_main.h"
#include "rebuild/rebuild.h"

int main() { return RunOnTerminal("TALY15-2", [] { return rebuild::RunRebuild(); }); }
