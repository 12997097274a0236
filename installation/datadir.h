#pragma once
// Making a data directory ready: the installation's files copied in, never over a file that is
// already there in any letter case (the program matches names without regard to case).
#include <filesystem>
#include <string>
#include <vector>

namespace installation {

struct PrepareReport {
    std::vector<std::string> copied;  // names as written
    std::vector<std::string> left;    // names of DIR kept as they were
};

// Creates DIR (private to its owner) when missing. False with the reason in `problem` when DIR
// is a file, cannot be made, or cannot be written to.
bool MakeDataDirectory(const std::filesystem::path& dir, std::string& problem);

// The name of DIR's file that the program would open for `name`, "" when there is none.
std::string PresentName(const std::filesystem::path& dir, const std::string& name);

// Writes `bytes` as DIR/name, created private, never replacing a file; false with `problem`.
bool WriteNewFile(const std::filesystem::path& dir, const std::string& name, const std::string& bytes, std::string& problem);

// Copies every file of `from` into DIR that DIR does not hold yet.
bool CopyMissingFiles(const std::filesystem::path& from, const std::filesystem::path& dir, PrepareReport& report,
                      std::string& problem);

}  // namespace installation
