/*
 * Turns the settings file into a Settings value and keeps the one in force in the current run.
 * LoadSettings checks what the path names, reads a bounded amount and passes it to ParseSettings,
 * which hands each key and value to Apply. Problems are collected in the caller's vector instead
 * of thrown, so one bad line does not stop the rest. ReloadSettings replaces the shared value only
 * when that vector stays empty.
 */
#include "platform/settings.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/errors.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/runstate.h"

namespace platform {
namespace {

std::string_view Trim(std::string_view text) {
    // The carriage return counts as blank so that lines ending in CR LF parse like those ending in
    // LF.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string Lower(std::string_view text) {
    std::string out(text);
    // The cast matters: std::tolower is undefined for a negative char, which a byte above 127 can
    // be.
    std::transform(out.begin(), out.end(), out.begin(), [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return out;
}

// Empty on success, else what is wrong with the line.
std::string Apply(Settings& settings, const std::string& key, std::string_view value) {
    // Counts bytes, and leaves the field untouched when the value is too long; an empty value is
    // accepted.
    const auto text = [&](std::string& field, size_t most) -> std::string {
        if (value.size() > most) return key + " is longer than " + std::to_string(most) + " characters";
        field = value;
        return {};
    };
    if (key == "city") return text(settings.city, 13);
    if (key == "state") return text(settings.state, 2);
    if (key == "zip") return text(settings.zip, 5);
    if (key == "printer") {
        // Parsed here only to check it; the setting keeps the text as written.
        if (ParsePrinterTarget(value).where.empty())
            return "printer needs a file, a device, a command, or pdf and a folder or a command";
        settings.printer = value;
        return {};
    }
    if (key == "backup") {
        if (value.empty()) return "backup needs a folder";
        settings.backup = value;
        return {};
    }
    const auto onOrOff = [&](bool& field) -> std::string {
        const std::string v = Lower(value);
        if (v == "on" || v == "yes" || v == "1" || v == "true") field = true;
        else if (v == "off" || v == "no" || v == "0" || v == "false") field = false;
        else return key + " is on or off";
        return {};
    };
    if (key == "sound") return onOrOff(settings.sound);
    if (key == "autoskip") return onOrOff(settings.autoskip);
    return "unknown setting \"" + key + "\"";
}

}  // namespace

Settings ParseSettings(std::string_view text, std::vector<SettingsProblem>& problems) {
    Settings settings;
    int number = 0;
    while (!text.empty()) {
        // Without a final newline, find gives npos and the line runs to the end. For "a=1", end is
        // 3 and the removal below is min(4, 3) = 3, which empties the text and ends the loop.
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
        ++number;
        if (line.empty() || line.front() == ';' || line.front() == '#') continue;
        // Splits at the first equals sign, so a value may contain others.
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) {
            problems.push_back({number, "expected key = value"});
            continue;
        }
        const std::string key = Lower(Trim(line.substr(0, equals)));
        std::string message = Apply(settings, key, Trim(line.substr(equals + 1)));
        // Lines apply in order, so of two good lines for one key the later wins.
        if (!message.empty()) problems.push_back({number, std::move(message)});
    }
    return settings;
}

Settings LoadSettings(std::vector<SettingsProblem>& problems) {
    const auto unusable = [&](std::string why) {
        problems.push_back({0, std::move(why)});
        return Settings{};
    };
    std::string path;
    try {
        path = ResolveDataPath(kSettingsFile);
    } catch (const RuntimeError&) {
        // A path that cannot be resolved counts as no file, with no problem reported.
        return Settings{};
    }
    struct stat entry {};
    // lstat sees the link itself, so a broken link gets past here and is reported by the stat
    // below, not taken for a missing file.
    if (::lstat(path.c_str(), &entry) != 0) return Settings{};  // none: the built-in values
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return unusable(std::string("cannot be read: ") + std::strerror(errno));
    // Never opened unless a plain file: a FIFO would wait for a writer, a device never ends.
    if (S_ISDIR(st.st_mode)) return unusable("is a directory, not a settings file");
    if (!S_ISREG(st.st_mode)) return unusable("is a device or a FIFO, not a settings file");
    FileTable table;  // its own table: the program's numbered files stay as they are
    try {
        table.open(1, kSettingsFile, FileMode::Input);
        // One byte over the limit is asked for, to tell a file of exactly 65536 bytes from a
        // larger one.
        std::string text = table.readBlock(1, 0, kMaxSettingsBytes + 1);
        if (static_cast<int64_t>(text.size()) > kMaxSettingsBytes) {
            text.resize(static_cast<size_t>(kMaxSettingsBytes));
            // Drops the line cut in two at the limit, which could otherwise parse as a shorter,
            // wrong value. With no newline at all, nothing is kept.
            text.erase(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
            problems.push_back({0, "is larger than " + std::to_string(kMaxSettingsBytes / 1024) +
                                       " KB; what follows is not read"});
        }
        return ParseSettings(text, problems);
    } catch (const RuntimeError& e) {
        return unusable("cannot be read (error " + std::to_string(e.code()) + ")");
    }
}

std::vector<SettingsProblem> ReloadSettings() {
    std::vector<SettingsProblem> problems;
    Settings now = LoadSettings(problems);
    // An oversized file counts as a problem too, though its first lines parsed. A missing file
    // gives none, so the built-in values take over.
    if (problems.empty()) settings() = std::move(now);
    return problems;
}

std::vector<std::string> DataDirectoryWarning() {
    struct stat st {};
    // Write permission for group or others is enough: mode 775 warns, 755 does not.
    if (::stat(".", &st) != 0 || (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) return {};
    char mode[8];
    std::snprintf(mode, sizeof mode, "%03o", static_cast<unsigned>(st.st_mode & 0777));
    return {std::string("The data directory can be changed by other users (mode ") + mode + ").",
            "Its files hold social security numbers: make it private (chmod 700)."};
}

// Made with the built-in values at its first use in each run; the reference is good only until
// that run ends.
Settings& settings() { return run().part<Settings>(); }

}  // namespace platform
