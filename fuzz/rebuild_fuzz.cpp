// The rebuild over a record file, its layout and a new layout of any content: it never fails,
// and afterwards the file is either as it was or whole records of the layout its .AFF now holds.
#include <cstdint>
#include <string>

#include "console/dosfiles.h"
#include "console/layouts.h"
#include "fuzz/scratch.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "rebuild/rebuild.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!fuzz::InScratchDirectory("rebuild_fuzz") || size < 4) return 0;
    // Two lengths (little-endian) cut the rest into TIMESH.AFF, TIMESH.NEW and TIMESH.DB; a new
    // layout of no bytes is none.
    std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    const auto take = [&](size_t length) {
        const std::string_view part = rest.substr(0, std::min(length, rest.size()));
        rest.remove_prefix(part.size());
        return std::string(part);
    };
    const std::string layout = take(data[0] | data[1] << 8), next = take(data[2] | data[3] << 8), records(rest);
    fuzz::ClearScratchDirectory();
    fuzz::WriteScratchFile("TIMESH.AFF", layout);
    if (!next.empty()) fuzz::WriteScratchFile("TIMESH.NEW", next);
    fuzz::WriteScratchFile("TIMESH.DB", records);

    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    // Each file it cannot rebuild waits for a key (the other three files are missing), and one
    // key may be read while it works.
    for (int k = 0; k < 8; ++k) backend.key(platform::CharKey('\r'));
    backend.idleLimit = 10;
    try {
        rebuild::RunRebuild();
    } catch (const platform::ScriptExhausted&) {
        // Still waiting for a key: what is on disk must hold all the same.
    }
    platform::files().closeAll();

    const std::string db = fuzz::ReadScratchFile("TIMESH.DB");
    if (db != records) {
        std::string image;
        console::LoadImageFile("TIMESH.AFF", image);
        console::Layout now;
        fuzz::Check(console::ReadLayout(image, now).empty());
        fuzz::Check(db.size() % static_cast<size_t>(now.recordLength) == 0);
    }
    return 0;
}
