#pragma once
// The data directory's lock as the programs hold it: TALY15 shares it with the other clerks'
// TALY15, TALY15-2 needs it alone, and the TALY15-2 that TALY15 starts is handed TALY15's.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dirlock.h"

// False, with the reason told on standard error, when the directory cannot be held: another
// program holds it (named as far as the lock file tells), or it cannot be written or locked.
// A program started from TALY15's menu waits for Enter before its screen comes back.
inline bool HoldDataDirectory(const char* program, platform::DirectoryUse use) {
    const bool handed = std::getenv(platform::kLockHandoverVariable) != nullptr;
    std::string problem;
    std::error_code ignored;
    const std::string directory = std::filesystem::current_path(ignored).string();
    switch (platform::LockDataDirectory(use, program, problem)) {
        case platform::LockResult::Taken:
        case platform::LockResult::Handed: return true;
        case platform::LockResult::InUse:
            std::fprintf(stderr, "%s: the data directory %s is in use by %s.\n", program, directory.c_str(),
                         problem.empty() ? "another TALY15 or TALY15-2" : problem.c_str());
            if (handed && ::isatty(STDIN_FILENO)) {
                std::fprintf(stderr, "Press Enter to return to Verdimo. ");
                for (int c = std::getchar(); c != '\n' && c != EOF; c = std::getchar()) {
                }
            }
            return false;
        case platform::LockResult::ReadOnly:
            std::fprintf(stderr, "%s: the data directory %s cannot be written to (%s): nothing could be saved in it.\n",
                         program, directory.c_str(), problem.c_str());
            return false;
        case platform::LockResult::Failed: break;
    }
    std::fprintf(stderr, "%s: the data directory %s cannot be locked: %s\n", program, directory.c_str(),
                 problem.c_str());
    return false;
}
