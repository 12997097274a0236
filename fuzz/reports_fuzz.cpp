// The report program over record files of any content, read through the installation's form
// library: every report is made, and no control byte of the files reaches its screen texts,
// its text or its CSV.
#include <cstdint>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/scratch.h"
#include "platform/headless.h"
#include "reports/formdata.h"
#include "reports/output.h"
#include "reports/report.h"

namespace {

const char* const kFiles[] = {"COMPINF.DBF", "STATUS.DB", "CLIENT.DB", "EMPLOY.DB",
                              "TIMESH.DB",   "INVINP.DB", "RETINP.DB"};

bool Printable(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 32 || c == 127) return false;
    return true;
}

bool CopyLibrary() {
    std::string bytes;
    for (const char* name : {"TALY15.QSL", "TALY15.QFL"}) {
        std::ifstream in(std::string(VERDIMO_LIBRARY_DIR) + "/" + name, std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        fuzz::WriteScratchFile(name, bytes);
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = fuzz::InScratchDirectory("reports_fuzz") && CopyLibrary();
    fuzz::Check(ready);
    if (size < 5) return 0;
    // A report and its range (two 16-bit day numbers), then files: each a byte that picks it, a
    // 16-bit length and its bytes. A file given twice is the last one.
    const auto& info = reports::Catalogue().at(data[0] % reports::Catalogue().size());
    const reports::DateRange range{static_cast<int16_t>(data[1] | data[2] << 8), static_cast<int16_t>(data[3] | data[4] << 8)};
    std::string files[std::size(kFiles)];
    bool given[std::size(kFiles)] = {};
    std::string_view rest(reinterpret_cast<const char*>(data) + 5, size - 5);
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

    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock);
    platform::MachineScope scope(backend, clock);
    const reports::Report report = reports::MakeReport(info, range);
    std::vector<reports::Cell> cells;
    std::vector<std::string> texts;
    for (size_t row = 0; row < report.rows->size(); ++row) {
        reports::ShownTexts(report, row, cells, texts);
        for (const auto& text : texts) fuzz::Check(Printable(text));
    }
    fuzz::Check(Printable(report.office));
    std::ostringstream text, csv;
    reports::WriteText(report, text);
    reports::WriteCsv(report, true, csv);
    for (const std::string& out : {text.str(), csv.str()})
        for (const char c : out) fuzz::Check((static_cast<unsigned char>(c) >= 32 && c != 127) || c == '\r' || c == '\n');
    return 0;
}
