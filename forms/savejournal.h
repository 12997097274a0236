#pragma once
// A change of records in several files (an invoice with the time-sheet lines it bills, a
// return's status with its time sheets') that a crash must not leave half made. While it is
// written, the journal SAVE.JNL holds every record's bytes before and after; a failure is put
// back by the change-set and the journal goes with it. When the program is killed half
// way, FinishJournal, which the program calls when it starts, completes the change.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

inline constexpr const char* kJournalFile = "SAVE.JNL";

// One record of the change: its file by name, its number from 1, its bytes before (empty for a
// record appended) and after; the file's records are changed.size() bytes long.
struct JournaledRecord {
    std::string file;
    int32_t record = 0;
    std::string old, changed;
};

// The journal of one change, on disk from construction (a failure to write it is thrown as
// platform::RuntimeError, before anything is changed) until it goes out of scope.
class SaveJournal {
public:
    explicit SaveJournal(const std::vector<JournaledRecord>& records);
    ~SaveJournal();
    SaveJournal(const SaveJournal&) = delete;
    SaveJournal& operator=(const SaveJournal&) = delete;

private:
    bool written_ = false;  // a change of no records needs none
};

// Completes the change that a journal left behind holds: each record that still stands as it
// was before gets its new bytes (one that stands otherwise, changed since by other means, is
// left alone). False when there was no journal. A journal that is not one of ours is removed
// unused.
bool FinishJournal();

// The change that a journal's bytes hold; nothing when they are not a journal of ours.
std::optional<std::vector<JournaledRecord>> DecodeJournal(std::string_view bytes);
// Whether completing the change gives the record its new bytes: it still stands as before.
// `now` is the record as its file holds it (empty past the end), `count` the file's records.
bool StandsAsBefore(const JournaledRecord& record, std::string_view now, int32_t count);

}  // namespace forms
