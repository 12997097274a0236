#pragma once
// Whole-file reads and writes for the build tools (the form compiler, the starter data maker).
#include <filesystem>
#include <string>

namespace designer {

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes);
// Written beside the target and renamed over it, so a failed build never leaves half a file.
// On failure, says why on standard error under the tool's name.
bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes, const char* tool);

}  // namespace designer
