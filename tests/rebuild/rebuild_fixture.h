#pragma once
// A fresh data directory as the current directory, a headless machine, and the pieces of the
// four rebuilt files: layouts, records and the rebuild screen compiled from its source.
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "console/video.h"
#include "designer/compiler.h"
#include "designer/formsource.h"
#include "platform/files.h"
#include "platform/diskio.h"
#include "platform/headless.h"
#include "rebuild/rebuild.h"
#include "tests/support/scratch.h"

namespace rebuild::testing {

struct Field {
    std::string name;
    int type;
    int length;
};

inline void AppendWord(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

// A layout file: 7-byte header, count, record length, one 40-byte entry per field. A count or
// record length of -1 is taken from the fields.
inline std::string LayoutFile(const std::vector<Field>& fields, int count = -1, int recordLength = -1) {
    int length = 1;
    for (const Field& f : fields) length += f.length;
    std::string file(7, '\0');
    AppendWord(file, count < 0 ? static_cast<int>(fields.size()) : count);
    AppendWord(file, recordLength < 0 ? length : recordLength);
    file.resize(7 + 40, '\0');
    for (const Field& f : fields) {
        std::string entry(40, '\0');
        entry[8] = static_cast<char>(f.length & 0xFF);
        entry[9] = static_cast<char>((f.length >> 8) & 0xFF);
        entry[10] = static_cast<char>(f.type);
        std::string name = f.name;
        name.resize(8, ' ');
        entry.replace(24, 8, name);
        file += entry;
    }
    return file;
}

inline std::string Int16Bytes(int16_t value) {
    std::string out(2, '\0');
    std::memcpy(out.data(), &value, 2);
    return out;
}
template <typename T>
std::string Bytes(T value) {
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

// The file seam's change hook, called before every change the rebuild makes on disk, with a
// test's own closure; an empty one takes the hook away.
inline std::function<void()>& ChangeHook() {
    static std::function<void()> hook;
    return hook;
}
inline void OnChange(std::function<void()> hook) {
    ChangeHook() = std::move(hook);
    platform::diskio::SetChangeHook(ChangeHook() ? +[] { ChangeHook()(); } : nullptr);
}

// The layout every fixture file starts with: a text, a number and a date.
inline const std::vector<Field> kPlain = {{"NAME", 1, 6}, {"HOURS", 5, 8}, {"WORKED", 6, 2}};

inline std::string PlainRecord(char mark, const std::string& name, double hours, int16_t worked) {
    std::string record(1, mark);
    std::string text = name;
    text.resize(6, ' ');
    return record + text + Bytes(hours) + Bytes(worked);
}

// The headless back end, noting each message the rebuild shows in its panel (row 15) while it
// waits for input.
class WatchingBackend : public platform::HeadlessBackend {
public:
    using HeadlessBackend::HeadlessBackend;
    bool pumpInput(platform::Machine& machine, int timeoutMs) override {
        std::string line;
        for (int column = 22; column < 56; ++column) line += static_cast<char>(platform::CellChar(machine.video.at(14, column)));
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        if (!line.empty() && (messages.empty() || messages.back() != line)) messages.push_back(line);
        return HeadlessBackend::pumpInput(machine, timeoutMs);
    }
    std::vector<std::string> messages;
};

class RebuildTest : public ::testing::Test {
protected:
    RebuildTest() : backend(clock), scope(backend, clock) {}

    void SetUp() override {
        data_.emplace("rebuild");
        WriteFile(std::string(kScreenFile), ScreenImage());
    }
    void TearDown() override {
        OnChange({});
        platform::files().closeAll();
        data_.reset();
    }

    static std::string ScreenImage() {
        const std::string source = support::ReadFile(VERDIMO_REBUILD_SCREEN_SOURCE);
        designer::FormSource form;
        std::vector<designer::Diagnostic> diagnostics;
        EXPECT_TRUE(designer::ParseFormSource(source, "rebuild.form", form, diagnostics));
        return designer::ScreenImageFile(form);
    }

    static void WriteFile(const std::string& name, const std::string& bytes) { support::WriteFile(name, bytes); }
    static std::string ReadFile(const std::string& name) { return support::ReadFile(name); }
    static bool Exists(const std::string& name) { return std::filesystem::exists(name); }

    // Every rebuilt file with the plain layout and the records given, the same for all four.
    void PlainFiles(const std::string& records) {
        for (const auto& file : kRebuiltFiles) {
            WriteFile(std::string(file.base) + ".AFF", LayoutFile(kPlain));
            WriteFile(std::string(file.base) + ".DB", records);
        }
    }

    std::string row(int r) { return platform::HeadlessBackend::RowText(scope.get(), r); }

    platform::FakeClock clock;
    WatchingBackend backend;
    platform::MachineScope scope;
    std::optional<support::DataDirectory> data_;
};

}  // namespace rebuild::testing
