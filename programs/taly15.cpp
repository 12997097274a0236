/*
 * Runs the shell inside the terminal frame and returns its exit code.
 */
#include "programs/terminal_main.h"
#include "shell/startup.h"

int main(int argc, char** argv) {
    return RunOnTerminal("TALY15", [&] { return shell::RunTaly15(argc, argv); });
}
