#include "platform/settings.h"

#include <algorithm>
#include <cctype>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/printer.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

// Empty on success, else what is wrong with the line.
std::string Apply(Settings& settings, const std::string& key, std::string_view value) {
    const auto text = [&](std::string& field, size_t most) -> std::string {
        if (value.size() > most) return key + " is longer than " + std::to_string(most) + " characters";
        field = value;
        return {};
    };
    if (key == "city") return text(settings.city, 13);
    if (key == "state") return text(settings.state, 2);
    if (key == "zip") return text(settings.zip, 5);
    if (key == "printer") {
        if (ParsePrinterTarget(value).where.empty())
            return "printer needs a file, a device, a command, or pdf and a folder or a command";
        settings.printer = value;
        return {};
    }
    if (key == "sound") {
        const std::string v = Lower(value);
        if (v == "on" || v == "yes" || v == "1" || v == "true") settings.sound = true;
        else if (v == "off" || v == "no" || v == "0" || v == "false") settings.sound = false;
        else return "sound is on or off";
        return {};
    }
    return "unknown setting \"" + key + "\"";
}

}  // namespace

Settings ParseSettings(std::string_view text, std::vector<SettingsProblem>& problems) {
    Settings settings;
    int number = 0;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back({number, "expected key = value"});
            continue;
        }
        const std::string key = Lower(Trim(line.substr(0, equals)));
        std::string message = Apply(settings, key, Trim(line.substr(equals + 1)));
        if (!message.empty()) problems.push_back({number, std::move(message)});
    }
    return settings;
}

Settings LoadSettings(std::vector<SettingsProblem>& problems) {
    if (!DataFileExists(kSettingsFile)) return Settings{};
    FileTable table;  // its own table: the program's numbered files stay as they are
    try {
        table.open(1, kSettingsFile, FileMode::Input);
        const std::string text = table.readBlock(1, 0, table.length(1));
        return ParseSettings(text, problems);
    } catch (const RuntimeError& e) {
        problems.push_back({0, std::string(kSettingsFile) + " cannot be read (error " + std::to_string(e.code()) + ")"});
        return Settings{};
    }
}

Settings& settings() {
    static Settings current;
    return current;
}

}  // namespace platform
