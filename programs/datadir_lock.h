#pragma once
// One program at a time on a data directory: TALY15 holds its lock, and the TALY15-2 it starts
// is handed it.
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/dirlock.h"

// False, with the reason told on standard error, when another program holds the directory.
inline bool HoldDataDirectory(const char* program) {
    std::string problem;
    std::error_code ignored;
    const std::string directory = std::filesystem::current_path(ignored).string();
    switch (platform::LockDataDirectory(problem)) {
        case platform::LockResult::Taken:
        case platform::LockResult::Handed: return true;
        case platform::LockResult::InUse:
            std::fprintf(stderr, "%s: the data directory %s is in use by another TALY15 or TALY15-2.\n", program,
                         directory.c_str());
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
