// The layer table, checked against the includes of every source file: data flows one way, and
// only the console (and the programs' mains) talk to the machine itself. The build's include
// directory is the top of the tree, so nothing but this test stops an include that runs upward.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace layers {
namespace {

namespace fs = std::filesystem;

// What platform offers every layer: cells, scan codes, errors, file calls (with the office's save
// lock and change counts, which every save and every reader of the files takes), CP437 text, and
// the run's state, where each layer keeps its part.
const std::set<std::string> kVocabulary = {"platform/video.h",    "platform/keyboard.h",   "platform/errors.h",
                                           "platform/files.h",    "platform/savelock.h",   "platform/changecount.h",
                                           "platform/cp437.h",    "platform/runstate.h"};
// Services the application starts or configures: commands, settings, the printer, the data
// directory lock.
const std::set<std::string> kServices = {"platform/command.h", "platform/settings.h", "platform/printer.h",
                                         "platform/dirlock.h"};

struct Layer {
    std::set<std::string> uses;  // folders whose headers it may include
    bool vocabulary = true;      // platform's vocabulary headers
    bool services = false;       // platform's service headers
    bool machine = false;        // all of platform
};

// Bottom up. Folders not named here (tests, benchmarks, fuzz targets) may use everything.
const std::map<std::string, Layer>& Table() {
    static const std::map<std::string, Layer> table = {
        {"platform", {{"escp"}, true, true, true}},
        {"escp", {{}, false}},
        // The data files' layouts: names, lengths and places, for every folder that reads them.
        {"datafiles", {{}, false}},
        {"console", {{}, true, true, true}},
        {"formmodel", {{"console"}}},
        {"fields", {{"console", "formmodel"}}},
        {"menus", {{"console"}}},
        {"forms", {{"console", "formmodel", "fields", "menus"}}},
        {"records", {{"datafiles", "console", "formmodel", "fields", "menus", "forms"}, true, true}},
        {"shell", {{"datafiles", "console", "formmodel", "fields", "menus", "forms", "records"}, true, true}},
        {"reports", {{"datafiles", "console", "formmodel", "forms", "menus", "escp"}, true, true}},
        {"rebuild", {{"datafiles", "console"}, true, true}},
        // The form compiler reads formulas (fields) and writes the form model's records.
        {"designer", {{"console", "formmodel", "fields", "forms"}}},
        // Starter data and the demo office are made through the compiler and the form library;
        // the demo's index files as the record screens keep them.
        {"installation", {{"datafiles", "designer", "formmodel", "forms", "console", "records"}}},
        {"library", {{}, false}},
        {"programs", {{"datafiles", "console", "formmodel", "fields", "menus", "forms", "records", "shell", "reports", "rebuild",
                       "escp", "designer", "installation"},
                      true, true, true}},
    };
    return table;
}

// Why an include from a file in folder `from` breaks the table; nothing when it keeps it.
std::optional<std::string> Violation(const std::string& from, const std::string& include) {
    const auto layer = Table().find(from);
    if (layer == Table().end()) return std::nullopt;
    const std::string folder = include.substr(0, include.find('/'));
    if (folder == from) return std::nullopt;
    if (folder == "platform") {
        const Layer& l = layer->second;
        if (l.machine || (l.vocabulary && kVocabulary.count(include)) || (l.services && kServices.count(include)))
            return std::nullopt;
        return from + "/ may not include " + include + " (only the console calls the machine)";
    }
    if (!Table().count(folder)) return std::nullopt;  // a test or benchmark header
    if (layer->second.uses.count(folder)) return std::nullopt;
    return from + "/ may not include " + include + " (" + folder + "/ is not below it)";
}

TEST(LayerTable, RefusesIncludesThatRunUpOrReachTheMachine) {
    EXPECT_FALSE(Violation("forms", "fields/qscalc.h"));
    EXPECT_FALSE(Violation("records", "forms/formscreen.h"));
    EXPECT_FALSE(Violation("fields", "platform/keyboard.h"));
    EXPECT_FALSE(Violation("shell", "platform/settings.h"));
    EXPECT_FALSE(Violation("console", "platform/machine.h"));
    EXPECT_FALSE(Violation("rebuild", "datafiles/timesheetfile.h"));
    EXPECT_TRUE(Violation("fields", "forms/formedit.h"));
    EXPECT_TRUE(Violation("formmodel", "fields/qscalc.h"));
    EXPECT_TRUE(Violation("menus", "forms/formload.h"));
    EXPECT_TRUE(Violation("forms", "records/nameindex.h"));
    EXPECT_TRUE(Violation("records", "shell/startup.h"));
    EXPECT_TRUE(Violation("datafiles", "console/strings.h"));
    EXPECT_TRUE(Violation("forms", "platform/machine.h"));
    EXPECT_TRUE(Violation("records", "platform/clock.h"));
    EXPECT_TRUE(Violation("forms", "platform/settings.h"));
}

// Every folder of code stands in the table, and every include of its sources keeps to it.
TEST(LayerTable, HoldsForEveryIncludeOfTheTree) {
    const fs::path root = VERDIMO_SOURCE_DIR;
    const std::set<std::string> outside = {"tests", "bench", "fuzz", "scripts", "build", "cmake"};
    const std::regex include(R"re(^\s*#\s*include\s*"([a-z0-9_]+/[^"]+)")re");
    std::vector<std::string> problems;
    int checked = 0;
    for (const auto& top : fs::directory_iterator(root)) {
        const std::string folder = top.path().filename().string();
        if (!top.is_directory() || folder.starts_with(".") || folder.starts_with("build") || outside.count(folder))
            continue;
        bool hasCode = false;
        for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
            const std::string extension = entry.path().extension().string();
            if (!entry.is_regular_file() || (extension != ".cpp" && extension != ".h")) continue;
            hasCode = true;
            std::ifstream in(entry.path());
            std::string line;
            std::smatch match;
            while (std::getline(in, line)) {
                if (!std::regex_search(line, match, include)) continue;
                ++checked;
                if (const auto why = Violation(folder, match[1]))
                    problems.push_back(fs::relative(entry.path(), root).string() + ": " + *why);
            }
        }
        if (hasCode && !Table().count(folder)) problems.push_back(folder + "/ is not in the layer table");
    }
    EXPECT_GT(checked, 100);
    for (const std::string& problem : problems) ADD_FAILURE() << problem;
}

}  // namespace
}  // namespace layers
