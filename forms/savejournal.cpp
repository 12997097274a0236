#include "forms/savejournal.h"

#include <cctype>
#include <map>
#include <string_view>

#include "formmodel/lebytes.h"
#include "platform/changecount.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/savelock.h"

namespace forms {
namespace {

constexpr std::string_view kMagic = "Verdimo journal 1\n";

void AppendInt32(std::string& out, int64_t value) {
    char bytes[4];
    forms::PutInt32(reinterpret_cast<uint8_t*>(bytes), static_cast<int32_t>(value));
    out.append(bytes, 4);
}

std::string Encode(const std::vector<JournaledRecord>& rewrites) {
    std::string out(kMagic);
    AppendInt32(out, static_cast<int64_t>(rewrites.size()));
    for (const JournaledRecord& r : rewrites)
        for (const std::string* text : {&r.file, &r.old, &r.changed}) {
            if (text == &r.old) AppendInt32(out, r.record);
            AppendInt32(out, static_cast<int64_t>(text->size()));
            out += *text;
        }
    return out;
}

// The saves journal records of the data directory's record files, a file's records all of one
// length, and a few files at a time. A journal naming anything else (a path, the form library,
// the settings) or more files than the program can hold open is not one of ours.
constexpr size_t kMostFiles = 8;

bool RecordFileName(std::string_view name) {
    const size_t dot = name.rfind('.');
    if (dot == 0 || dot == std::string_view::npos || name.find('/') != std::string_view::npos ||
        name.find('\0') != std::string_view::npos)
        return false;
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return extension == "DB" || extension == "DBF";
}

bool OneOfOurs(const std::vector<JournaledRecord>& rewrites) {
    std::map<std::string, size_t> lengths;
    for (const JournaledRecord& r : rewrites) {
        if (!RecordFileName(r.file) || r.changed.size() > static_cast<size_t>(platform::FileTable::kMaxRecordLength))
            return false;
        std::string file = r.file;  // one file under any spelling
        for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (lengths.try_emplace(file, r.changed.size()).first->second != r.changed.size()) return false;
    }
    return lengths.size() <= kMostFiles;
}

// Every length is checked against what is left: a damaged journal decodes to nothing.
bool Decode(std::string_view in, std::vector<JournaledRecord>& rewrites) {
    if (!in.starts_with(kMagic)) return false;
    in.remove_prefix(kMagic.size());
    const auto take32 = [&](int64_t& value) {
        if (in.size() < 4) return false;
        value = forms::GetInt32(reinterpret_cast<const uint8_t*>(in.data()));
        in.remove_prefix(4);
        return true;
    };
    const auto takeText = [&](std::string& text) {
        int64_t length = 0;
        if (!take32(length) || length < 0 || static_cast<uint64_t>(length) > in.size()) return false;
        text.assign(in.substr(0, static_cast<size_t>(length)));
        in.remove_prefix(static_cast<size_t>(length));
        return true;
    };
    int64_t count = 0;
    if (!take32(count) || count < 0) return false;
    for (int64_t i = 0; i < count; ++i) {
        JournaledRecord r;
        int64_t record = 0;
        if (!takeText(r.file) || !take32(record) || !takeText(r.old) || !takeText(r.changed)) return false;
        r.record = static_cast<int32_t>(record);
        if (r.record < 1 || r.changed.empty() || (!r.old.empty() && r.old.size() != r.changed.size())) return false;
        rewrites.push_back(std::move(r));
    }
    return in.empty() && OneOfOurs(rewrites);
}

// The record files of a change, each opened once, by name.
class OpenFiles {
public:
    OpenFiles() = default;
    ~OpenFiles() {
        for (const auto& [name, file] : open_) platform::files().close(file.number);
    }
    OpenFiles(const OpenFiles&) = delete;
    OpenFiles& operator=(const OpenFiles&) = delete;

    int32_t count(const JournaledRecord& r) { return static_cast<int32_t>(platform::files().length(of(r)) / length(r)); }
    std::string read(const JournaledRecord& r) {
        std::string bytes;
        if (r.record <= count(r)) platform::files().getRecord(of(r), r.record, bytes);
        return bytes;
    }
    void write(const JournaledRecord& r, const std::string& bytes) { platform::files().putRecord(of(r), r.record, bytes); }
    void syncAll() {
        for (const auto& [name, file] : open_) platform::files().sync(file.number);
    }

private:
    struct File {
        int number;
    };
    static int length(const JournaledRecord& r) { return static_cast<int>(r.changed.size()); }
    int of(const JournaledRecord& r) {
        const auto it = open_.find(r.file);
        if (it != open_.end()) return it->second.number;
        auto& files = platform::files();
        const int number = files.freeFile();
        files.open(number, r.file, platform::FileMode::Random, length(r));
        open_.emplace(r.file, File{number});
        return number;
    }
    std::map<std::string, File> open_;
};

void RemoveJournal() noexcept {
    try {
        platform::RemoveDataFile(kJournalFile);
    } catch (const platform::RuntimeError&) {
        // Rare after a disk failure: the next start then completes the change, so its
        // records stand whole either way.
    }
}

}  // namespace

SaveJournal::SaveJournal(const std::vector<JournaledRecord>& records) {
    if (records.empty()) return;
    try {
        platform::ReplaceFile(kJournalFile, Encode(records));
    } catch (const platform::NotFlushed&) {
        // A journal that a crash could still take back guards nothing.
        RemoveJournal();
        throw;
    }
    written_ = true;
}

SaveJournal::~SaveJournal() {
    if (written_) RemoveJournal();
}

bool FinishJournal() {
    const platform::SaveLock lock;  // no clerk's save under way: the journal is a stopped one's
    if (!platform::DataFileExists(kJournalFile)) return false;
    if (const auto rewrites = DecodeJournal(platform::ReadDataFile(kJournalFile))) {
        OpenFiles files;
        for (const JournaledRecord& r : *rewrites)
            if (StandsAsBefore(r, files.read(r), files.count(r))) {
                files.write(r, r.changed);
                platform::CountChange(r.file);
            }
        files.syncAll();
    }
    platform::RemoveDataFile(kJournalFile);
    platform::CountChange(kJournalFile);  // a reader between saves saw it there
    return true;
}

std::optional<std::vector<JournaledRecord>> DecodeJournal(std::string_view bytes) {
    std::vector<JournaledRecord> rewrites;
    if (!Decode(bytes, rewrites)) return std::nullopt;
    return rewrites;
}

bool StandsAsBefore(const JournaledRecord& r, std::string_view now, int32_t count) {
    return r.old.empty() ? now.empty() && count == r.record - 1 : now == r.old;
}

}  // namespace forms
