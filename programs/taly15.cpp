/*
 * Starts TALY15 after its arguments are accepted and the directory is held, so a refusal is
 * printed before the terminal is taken over.
 */
#include "programs/datadir_lock.h"
#include "programs/options.h"
#include "programs/terminal_main.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    if (auto status = programs::AnswerStandardOptions(argc, argv, programs::kTaly15Text, programs::Arguments::Words)) return *status;
    if (!HoldDataDirectory("TALY15", platform::DirectoryUse::Shared)) return 1;
    return RunOnTerminal("TALY15", [&] { return shell::RunTaly15(argc, argv); });
}
