/*
 * Reads a file whole into a string and replaces a file whole by way of a temporary one, both in
 * binary mode so that the bytes pass unchanged.
 */
#include "designer/toolfiles.h"

#include <fstream>
#include <iostream>
#include <sstream>

namespace designer {

bool ReadWholeFile(const std::filesystem::path& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream text;
    // For an empty file this sets the fail state of text, not of in; the result is still an empty
    // string and true.
    text << in.rdbuf();
    bytes = text.str();
    return true;
}

bool WriteWholeFile(const std::filesystem::path& path, const std::string& bytes, const char* tool) {
    const std::filesystem::path temporary = path.string() + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()))) {
            std::cerr << tool << ": " << temporary.string() << ": cannot be written\n";
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) std::cerr << tool << ": " << path.string() << ": " << error.message() << "\n";
    return !error;
}

}  // namespace designer
