// A journal of any content left behind beside two record files, as the program finds it when it
// starts: finishing it never fails, the journal goes, and nothing but record files changes.
#include <cstdint>
#include <filesystem>
#include <string>

#include "forms/savejournal.h"
#include "fuzz/scratch.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::InScratchDirectory("journal_fuzz") || size < 4) return 0;
    // Two 16-bit lengths cut the rest into SAVE.JNL, TIMESH.DB and INVINP.DB.
    std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    const auto take = [&](size_t length) {
        const std::string_view part = rest.substr(0, std::min(length, rest.size()));
        rest.remove_prefix(part.size());
        return std::string(part);
    };
    const std::string journal = take(data[0] | data[1] << 8), sheets = take(data[2] | data[3] << 8);
    fuzz::ClearScratchDirectory();
    fuzz::WriteScratchFile(forms::kJournalFile, journal);
    fuzz::WriteScratchFile("TIMESH.DB", sheets);
    fuzz::WriteScratchFile("INVINP.DB", std::string(rest));
    fuzz::WriteScratchFile("TALY15.QSL", "library");

    fuzz::Check(forms::FinishJournal());
    platform::files().closeAll();
    fuzz::Check(!std::filesystem::exists(forms::kJournalFile));
    fuzz::Check(fuzz::ReadScratchFile("TALY15.QSL") == "library");
    return 0;
}
