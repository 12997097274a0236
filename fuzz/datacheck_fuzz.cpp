// The data check over data files of any content: it never fails, changes nothing, and its
// report, which goes to a terminal, carries no control byte of the files.
#include <cstdint>
#include <filesystem>
#include <string>

#include "fuzz/scratch.h"
#include "records/datacheck.h"

namespace {

const char* const kFiles[] = {"CLIENT.DB", "CLIENT.NDX", "CLIENT.NOT", "RETINP.DB", "RETINP.NDX", "RETINP.NOT",
                              "TIMESH.DB", "TIMESH.NDX", "INVINP.DB",  "EMPLOY.DB",  "EMPLOY.NDX", "STATUSCH.DB",
                              "SAVE.JNL",  "TIMESH.SWP"};

bool CopyLibrary() {
    for (const char* name : {"TALY15.QSL", "TALY15.QFL"})
        if (!std::filesystem::copy_file(std::string(VERDIMO_LIBRARY_DIR) + "/" + name, name,
                                        std::filesystem::copy_options::overwrite_existing))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::InScratchDirectory("datacheck_fuzz") && CopyLibrary();
    fuzz::Check(ready);
    // Files, each a byte that picks it, a 16-bit length and its bytes; a file given twice is the
    // last one.
    std::string files[std::size(kFiles)];
    bool given[std::size(kFiles)] = {};
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (rest.size() >= 3) {
        const size_t which = static_cast<uint8_t>(rest[0]) % std::size(kFiles);
        const size_t length = static_cast<uint8_t>(rest[1]) | static_cast<uint8_t>(rest[2]) << 8;
        rest.remove_prefix(3);
        files[which] = std::string(rest.substr(0, length));
        given[which] = true;
        rest.remove_prefix(std::min(length, rest.size()));
    }
    for (size_t k = 0; k < std::size(kFiles); ++k) {
        if (given[k]) fuzz::WriteScratchFile(kFiles[k], files[k]);
        else std::filesystem::remove(kFiles[k]);
    }

    const std::string report = records::DataCheckReport(records::CheckDataFiles("TALY15.QSL"));
    for (const char c : report) fuzz::Check((static_cast<unsigned char>(c) >= 32 && c != 127) || c == '\n');
    for (size_t k = 0; k < std::size(kFiles); ++k)
        fuzz::Check(given[k] ? fuzz::ReadScratchFile(kFiles[k]) == files[k] : !std::filesystem::exists(kFiles[k]));
    return 0;
}
