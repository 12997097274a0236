#pragma once
// For the targets that read files of the data directory: a directory of their own, made once
// and removed at exit, as the current directory. In memory where there is /dev/shm, as saves
// flush to disk.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

namespace fuzz {

// A finding: the fuzzer keeps the input, and the log says which check failed.
inline void Check(bool ok, const char* file = __builtin_FILE(), int line = __builtin_LINE()) {
    if (ok) return;
    std::fprintf(stderr, "check failed at %s:%d\n", file, line);
    __builtin_trap();
}

inline std::string& ScratchPath() {
    static std::string path;
    return path;
}

// False when the directory cannot be made; the target then does nothing.
inline bool InScratchDirectory(const char* name) {
    static const bool inside = [name] {
        namespace fs = std::filesystem;
        const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string dir = (base / (std::string(name) + ".XXXXXX")).string();
        if (mkdtemp(dir.data()) == nullptr) return false;
        ScratchPath() = dir;
        std::atexit([] { fs::remove_all(ScratchPath()); });
        return chdir(dir.c_str()) == 0;
    }();
    return inside;
}

// Everything the last input left.
inline void ClearScratchDirectory() {
    if (ScratchPath().empty()) return;
    for (const auto& entry : std::filesystem::directory_iterator(ScratchPath())) std::filesystem::remove_all(entry.path());
}

inline void WriteScratchFile(const std::string& name, std::string_view bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string ReadScratchFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace fuzz
