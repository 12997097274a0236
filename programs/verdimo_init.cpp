// verdimo-init: makes a ready data directory, optionally with the demo office in it.
#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>

#include "designer/toolfiles.h"
#include "installation/datadir.h"
#include "installation/demooffice.h"
#include "platform/command.h"
#include "programs/options.h"

namespace fs = std::filesystem;
using programs::kInitText;

namespace {

// Fixed, so that --demo without --seed makes the same office each time.
constexpr uint64_t kDefaultSeed = 1994;

// The installation's files: share/verdimo beside the bin folder this program runs from, in the
// build tree as once installed.
fs::path ShareDirectory() { return fs::path(platform::OwnDirectory()).parent_path() / "share" / "verdimo"; }

// An empty list prints nothing at all, not even its heading.
void List(const char* heading, const std::vector<std::string>& names) {
    if (names.empty()) return;
    std::cout << heading;
    for (size_t i = 0; i < names.size(); ++i) std::cout << (i == 0 ? " " : ", ") << names[i];
    std::cout << "\n";
}

int Fail(const std::string& problem) {
    std::cerr << "verdimo-init: " << problem << "\n";
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = programs::AnswerStandardOptions(argc, argv, kInitText, programs::Arguments::Own)) return *status;
    bool demo = false;
    uint64_t seed = kDefaultSeed;
    bool seedGiven = false;
    std::string dirName;
    // Turns false at "--", after which each argument is a directory name, even one that starts
    // with "-".
    bool options = true;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (options && arg == "--") {
            options = false;
        } else if (!options || !arg.starts_with("-")) {
            if (!dirName.empty()) return programs::UnknownOption(arg, kInitText);
            dirName = arg;
        } else if (arg == "--demo") {
            demo = true;
        } else if (arg == "--seed") {
            char* end = nullptr;
            // strtoull would take both of these: a minus sign wraps, so -1 would become
            // 18446744073709551615, and an empty text would pass as 0.
            if (i + 1 >= argc || *argv[i + 1] == '\0' || *argv[i + 1] == '-') return programs::UsageError("--seed needs a number", kInitText);
            seed = std::strtoull(argv[++i], &end, 10);
            seedGiven = true;
            // The conversion stops at the first character that is no digit: for 12x, end points at
            // the x and the number is refused.
            if (*end != '\0') return programs::UsageError("--seed needs a number, not \"" + std::string(argv[i]) + "\"", kInitText);
        } else {
            return programs::UnknownOption(arg, kInitText);
        }
    }
    if (dirName.empty()) return programs::UsageError("the data directory DIR is missing", kInitText);
    if (seedGiven && !demo) return programs::UsageError("--seed goes with --demo", kInitText);
    const fs::path dir = dirName;
    const fs::path share = ShareDirectory();

    std::string problem;
    if (!installation::MakeDataDirectory(dir, problem)) return Fail(problem);
    if (demo) {
        // Looked for before anything of the demo is made, so a directory that already holds some
        // of these files keeps them and the run ends with status 1.
        std::vector<std::string> present;
        for (const std::string& name : installation::DemoFileNames())
            if (std::string found = installation::PresentName(dir, name); !found.empty()) present.push_back(found);
        if (!present.empty()) {
            List("Left as they were:", present);
            return Fail("the demo office goes only into a directory without records of its own; " + dir.string() +
                        " already holds some");
        }
        // Read from the share directory and not from DIR, which may not have its own copy until
        // CopyMissingFiles has run below.
        std::string fieldLibrary;
        if (!designer::ReadWholeFile(share / "TALY15.QFL", fieldLibrary))
            return Fail("the form library is not in " + share.string());
        if (!installation::MakeDemoOffice(fieldLibrary, dir, seed, problem)) return Fail(problem);
        std::cout << "Made the demo office (seed " << seed << ") in " << dir.string() << ".\n";
    }
    // This comes after the demo office, so the files just made count as present and are not
    // replaced by the starter ones.
    installation::PrepareReport report;
    if (!installation::CopyMissingFiles(share, dir, report, problem)) return Fail(problem);
    if (demo) {  // the demo's own files are not news
        const std::vector<std::string> own = installation::DemoFileNames();
        // Without this, files the demo made a moment ago would be listed as "Left as they were".
        // Without --demo the list is shown whole, since such files were there before the run.
        std::erase_if(report.left, [&](const std::string& name) { return std::find(own.begin(), own.end(), name) != own.end(); });
    }
    List("Added:", report.copied);
    List("Left as they were:", report.left);
    std::cout << dir.string() << " is ready: cd there and start TALY15.\n";
    return 0;
}
