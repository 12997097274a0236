#include "forms/changeset.h"

#include <algorithm>
#include <map>
#include <string_view>
#include <utility>

#include "forms/savejournal.h"
#include "platform/changecount.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/runstate.h"

namespace forms {
namespace {

// Each file of the pieces once, in the order first met.
template <typename Pieces>
void SyncEachFile(const Pieces& pieces) {
    std::vector<int> synced;
    for (const auto& piece : pieces) {
        if (std::find(synced.begin(), synced.end(), piece.file) != synced.end()) continue;
        platform::files().sync(piece.file);
        synced.push_back(piece.file);
    }
}

// The records the forms of this screen brought up, by file name and record.
struct BroughtUp {
    std::map<std::pair<std::string, int32_t>, std::string> records;
};
BroughtUp& Brought() { return platform::run().part<BroughtUp>(); }

}  // namespace

void NoteBroughtUp(int file, int32_t record, std::string_view bytes) {
    Brought().records[{platform::files().name(file), record}] = std::string(bytes);
}

bool WasBroughtUp(int file, int32_t record) {
    return Brought().records.contains({platform::files().name(file), record});
}

void ForgetBroughtUp() { Brought().records.clear(); }

ChangeSet::ChangeSet() {
    lock_.emplace();
    // Only a save holds the lock while it journals: a journal found here is a killed clerk's.
    if (platform::DataFileExists(kJournalFile)) FinishJournal();
}

void ChangeSet::abandon() {
    records_.clear();
    bytes_.clear();
    replaced_.reset();
    lock_.reset();
}

// What the commit has overwritten or appended so far, as it stood before: the records apart
// from the bytes they point to.
class ChangeSet::PutBack {
public:
    enum class Kind { Record, Bytes, Length };
    struct Piece {
        Kind kind;
        int file;
        int64_t where;  // the record, the position, or the length to cut the file back to
        std::string bytes;
    };
    std::vector<Piece> records, bytes;

    // Newest first, each piece flushed. A piece that cannot be put back ends it (false), so
    // that nothing put back points at what could not be.
    static bool Restore(const std::vector<Piece>& pieces) noexcept {
        auto& files = platform::files();
        for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) {
            try {
                switch (it->kind) {
                    case Kind::Record: files.putRecord(it->file, it->where, it->bytes); break;
                    case Kind::Bytes: files.putBytes(it->file, it->where, it->bytes); break;
                    case Kind::Length: files.truncate(it->file, it->where); break;
                }
                files.sync(it->file);
            } catch (...) {
                return false;
            }
        }
        return true;
    }
};

void ChangeSet::putRecord(int file, int32_t record, std::string bytes) {
    auto& files = platform::files();
    const auto length = static_cast<size_t>(files.recordLength(file));
    if (record < 1) throw platform::RuntimeError(platform::kBadRecordNumber, files.name(file));
    if (bytes.size() > length) throw platform::RuntimeError(platform::kBadRecordLength, files.name(file));
    bytes.resize(length, '\0');
    for (Record& piece : records_)
        if (piece.file == file && piece.record == record) {
            piece.bytes = std::move(bytes);
            return;
        }
    records_.push_back({file, record, std::move(bytes)});
}

void ChangeSet::putBytes(int file, int64_t position, std::string bytes) {
    if (position < 1) throw platform::RuntimeError(platform::kBadRecordNumber, platform::files().name(file));
    bytes_.push_back({file, position, std::move(bytes)});
}

void ChangeSet::replaceFile(std::string name, std::string contents) {
    replaceFile(std::move(name), [contents = std::move(contents)](const Pieces& put) { put(contents); });
}

void ChangeSet::replaceFile(std::string name, std::function<void(const Pieces& put)> write) {
    replaced_ = WholeFile{std::move(name), std::move(write)};
}

void ChangeSet::writeBytes(PutBack& putBack) const {
    auto& files = platform::files();
    for (const Bytes& piece : bytes_) {
        const int64_t length = files.length(piece.file);
        const auto size = static_cast<int64_t>(piece.bytes.size());
        const int64_t inside = std::clamp<int64_t>(length - piece.position + 1, 0, size);
        const std::string_view bytes(piece.bytes);
        const auto split = static_cast<size_t>(inside);
        // The part past the end goes first: when the disk is full, what stood inside is still
        // whole (a notes slot being grown keeps its old length and text).
        if (inside < size) {
            putBack.bytes.push_back({PutBack::Kind::Length, piece.file, length, {}});
            files.putBytes(piece.file, piece.position + inside, bytes.substr(split));
        }
        if (inside > 0) {
            std::string old(split, '\0');
            files.getBytes(piece.file, piece.position, old);
            putBack.bytes.push_back({PutBack::Kind::Bytes, piece.file, piece.position, std::move(old)});
            files.putBytes(piece.file, piece.position, bytes.substr(0, split));
        }
    }
    SyncEachFile(bytes_);
}

void ChangeSet::writeRecords(const std::vector<std::optional<std::string>>& old, PutBack& putBack) const {
    auto& files = platform::files();
    for (size_t i = 0; i < records_.size(); ++i) {
        const Record& piece = records_[i];
        // Kept before the write: a write that fails may leave part of the new bytes.
        if (old[i]) putBack.records.push_back({PutBack::Kind::Record, piece.file, piece.record, *old[i]});
        else putBack.records.push_back({PutBack::Kind::Length, piece.file, files.length(piece.file), {}});
        files.putRecord(piece.file, piece.record, piece.bytes);
    }
    SyncEachFile(records_);
}

void ChangeSet::commit() {
    struct Done {
        ChangeSet& save;
        ~Done() { save.lock_.reset(); }
    } done{*this};
    if (records_.empty() && bytes_.empty() && !replaced_) return;
    auto& files = platform::files();
    // Each record as it stands, or nothing when it lies past the end of its file; one brought up
    // by a form must stand as it was brought up.
    std::vector<std::optional<std::string>> old;
    auto& brought = Brought().records;
    for (const Record& piece : records_) {
        std::optional<std::string>& stands = old.emplace_back();
        if (piece.record <= files.length(piece.file) / files.recordLength(piece.file))
            files.getRecord(piece.file, piece.record, stands.emplace());
        const auto seen = brought.find({files.name(piece.file), piece.record});
        if (seen != brought.end() && stands && *stands != seen->second)
            throw ChangedMeanwhile(piece.file, piece.record);
    }
    PutBack putBack;
    std::optional<SaveJournal> journal;
    const auto putEverythingBack = [&] {
        if (!PutBack::Restore(putBack.records)) return;
        journal.reset();  // the records stand as before: nothing is left to complete
        PutBack::Restore(putBack.bytes);
    };
    bool replacing = false;
    try {
        writeBytes(putBack);
        if (records_.size() > 1) {
            std::vector<JournaledRecord> journaled;
            for (size_t i = 0; i < records_.size(); ++i)
                journaled.push_back({files.name(records_[i].file), records_[i].record, old[i].value_or(""),
                                     records_[i].bytes});
            journal.emplace(journaled);
        }
        writeRecords(old, putBack);
        if (replaced_) {
            replacing = true;
            platform::FileReplacement file(replaced_->name);
            replaced_->write([&file](std::string_view bytes) { file.write(bytes); });
            file.commit();
        }
    } catch (const platform::NotFlushed& failure) {
        if (replacing) {
            countChanges();
            throw;
        }
        // The journal's own: put back, none of the change stands.
        putEverythingBack();
        throw platform::RuntimeError(failure);
    } catch (...) {
        putEverythingBack();
        throw;
    }
    countChanges();
    for (const Record& piece : records_) {
        const auto seen = brought.find({files.name(piece.file), piece.record});
        if (seen != brought.end()) seen->second = piece.bytes;  // this clerk's own change
    }
}

void ChangeSet::countChanges() const {
    auto& files = platform::files();
    std::vector<std::string> names;
    for (const Record& piece : records_) names.push_back(files.name(piece.file));
    for (const Bytes& piece : bytes_) names.push_back(files.name(piece.file));
    if (replaced_) names.push_back(platform::ResolveDataPath(replaced_->name));
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    for (const std::string& name : names) platform::CountChange(name);
}

int ChangeSet::recordsOf(int file) const {
    return static_cast<int>(std::count_if(records_.begin(), records_.end(), [&](const Record& r) { return r.file == file; }));
}

}  // namespace forms
