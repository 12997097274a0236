#include "shell/startup.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "console/dosfiles.h"
#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "forms/formedit.h"
#include "forms/formload.h"
#include "platform/errors.h"
#include "platform/printer.h"
#include "platform/settings.h"
#include "forms/savejournal.h"
#include "shell/mainloop.h"

namespace shell {
namespace {

// The forms of the main screen, drawn on it one over the other.
constexpr std::string_view kMainScreenForms[] = {"OPENING", "COPYRIGH", "COMP"};

// Lines of at most width characters, broken at blanks.
std::vector<std::string> Wrapped(const std::string& text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        const size_t end = std::min(text.find(' ', i), text.size());
        const std::string word = text.substr(i, end - i);
        if (!line.empty() && line.size() + 1 + word.size() > width) {
            lines.push_back(line);
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word.substr(0, width);
        i = end + 1;
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// TALY15.INI put in force: the sound, the autoskip, the printer, a new client's city, state and ZIP code. Lines
// it cannot use are added to `problems`.
void UseSettings(std::vector<platform::SettingsProblem>& problems) {
    platform::settings() = platform::LoadSettings(problems);
    console::SetSound(platform::settings().sound);
    forms::SetAutoSkip(platform::settings().autoskip);
    platform::printer().setTarget(platform::settings().printer);
}

// What start-up found amiss goes to the screen once: a data directory open to other users, forms
// the library lacks or holds damaged, bad settings lines. The program goes on, with built-in
// values for what the settings file got wrong.
void ShowStartUpNotices(const std::string& libraryFile) {
    std::vector<platform::SettingsProblem> problems;
    UseSettings(problems);
    std::vector<std::string> lines = platform::DataDirectoryWarning();
    for (const std::string& problem : forms::CheckFormLibrary(libraryFile, kMainScreenForms)) {
        if (!lines.empty()) lines.emplace_back();
        for (std::string& line : Wrapped(problem, 78)) lines.push_back(std::move(line));
    }
    if (!lines.empty() && !problems.empty()) lines.emplace_back();
    for (const auto& problem : problems) {
        const std::string where = problem.line > 0 ? " line " + std::to_string(problem.line) + ": " : " ";
        lines.push_back(std::string(platform::kSettingsFile) + where + problem.message.substr(0, 60));
    }
    if (lines.empty()) return;
    console::ClearScreen();
    int row = 1;
    for (const std::string& line : lines) {
        if (row > 22) break;
        console::Locate(row++, 1);
        console::PrintAtCursor(line, 7);
    }
    console::Locate(row + 1, 1);
    console::PrintAtCursor(problems.empty() ? "Press a key." : "Built-in values are used instead. Press a key.", 7);
    while (console::InKey().empty()) {
    }
}

// Failures that reach the top before the error handler of the main screen exists.
int ReportFatal(const platform::RuntimeError& error) {
    console::ClearScreen();
    console::Locate(2, 3);
    console::PrintAtCursor("Error " + std::to_string(error.code()), 7);
    return 1;
}

}  // namespace

void TakeUpDataFiles() {
    forms::FinishJournal();
    std::vector<platform::SettingsProblem> problems;  // said when the program next starts
    UseSettings(problems);
}

std::string CommandLine(int argc, const char* const* argv) {
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) line += ' ';
        line += argv[i];
    }
    std::transform(line.begin(), line.end(), line.begin(), [](char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); });
    return line;
}

bool WantsColour(int adapter, std::string_view commandLine) {
    const bool colourDisplay = adapter == 3 || (adapter >= 5 && adapter <= 11);
    return colourDisplay && commandLine.find("/B") == std::string_view::npos;
}

bool StartUp(Taly15& program, int argc, const char* const* argv) {
    // 1. The mouse driver.
    int present = 0;
    console::MouseReset(present);
    program.setup.mousePresent = static_cast<int16_t>(present);
    // 2, 3, 4. Display and colour scheme.
    program.setup.adapter = static_cast<int16_t>(console::DetectMonitor());
    program.commandLine = CommandLine(argc, argv);
    menus::FillScreenSetup(program.setup, WantsColour(program.setup.adapter, program.commandLine));
    // 5. An empty form working set and the two shared lookup lists.
    program.formName.clear();
    program.texts.assign(1, forms::FieldText{});
    program.defs.assign(1, forms::FieldDef{});
    program.editState = forms::FormEditState{};
    program.recordCount = program.currentRecord = 0;
    program.lookupA.assign(2, records::MakeEntry(0, "", ""));
    program.lookupB.assign(2, records::MakeEntry(0, "", ""));
    // 6. The error handler is the one RunTaly15 holds around everything after start-up's first steps.
    // 7. The form library.
    if (console::FileExists(program.libraryName) == 0) {
        console::ClearScreen();
        console::Locate(2, 3);
        console::PrintAtCursor(std::string(kLibraryMissing), 7);
        return false;
    }
    // 8. A save that a crash stopped half way is finished before anything reads the files.
    forms::FinishJournal();
    return true;
}

int RunTaly15(int argc, const char* const* argv) {
    Taly15 program;
    try {
        if (!StartUp(program, argc, argv)) {
            std::error_code error;
            throw LibraryMissing(std::filesystem::current_path(error).string());
        }
        ShowStartUpNotices(program.libraryName);
        return RunFromOpeningScreen(program);
    } catch (const platform::RuntimeError& error) {
        return ReportFatal(error);
    }
}

}  // namespace shell
