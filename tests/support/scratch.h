#pragma once
// Scratch directories for tests and benchmarks, removed with everything in them at the end.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace support {

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDirectory {
public:
    explicit ScratchDirectory(const std::string& tag = "verdimo") {
        std::string pattern = (std::filesystem::temp_directory_path() / (tag + ".XXXXXX")).string();
        if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make " + pattern);
        path_ = pattern;
    }
    ~ScratchDirectory() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// A scratch directory that is the current directory while it lives.
class DataDirectory {
public:
    explicit DataDirectory(const std::string& tag = "verdimo") : previous_(std::filesystem::current_path()), scratch_(tag) {
        std::filesystem::current_path(scratch_.path());
    }
    ~DataDirectory() {
        std::error_code ignored;
        std::filesystem::current_path(previous_, ignored);
    }
    const std::filesystem::path& path() const { return scratch_.path(); }

private:
    std::filesystem::path previous_;
    ScratchDirectory scratch_;
};

inline void WriteFile(const std::filesystem::path& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
}

inline std::string ReadFile(const std::filesystem::path& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace support
