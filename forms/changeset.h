#pragma once
// Every save of the program is one change-set. A save first collects what it changes, touching
// no file:
//
//   putRecord(file, n, bytes)    record n of an open random file: rewritten in place, or appended
//                                when it lies past the end
//   putBytes(file, p, bytes)     bytes of an open binary file (the notes) from position p on, past
//                                its end included
//   replaceFile(name, contents)  one whole file replaced (an index); for a file too large to
//                                build first, a writer that puts its contents piece by piece
//                                when the save commits
//
// and then commit() makes the whole change or none of it. It is the one path of a save to the
// disk, in this order:
//
//   1. what a failure puts back is read from the files as they stand: each record's bytes and
//      whether it is there yet;
//   2. the bytes are written, the part past a file's end first, and each file flushed: a record
//      never reaches the disk pointing at notes that have not;
//   3. when more than one record changes, the journal SAVE.JNL takes them all: a crash from here
//      on is completed at the next start (FinishJournal);
//   4. the records are written, and each file flushed once;
//   5. the whole file is replaced through a flushed temporary file; a crash before it leaves an
//      index that lags its records, which its screen puts right when it next opens;
//   6. the journal goes.
//
// A failure at any step puts back everything written, newest first, each piece flushed (the
// journal goes once the records stand as before, ahead of the notes they point to), and goes on
// as the platform::RuntimeError it was. Only a file replaced in step 5 whose directory could not
// be flushed (platform::NotFlushed) stands, and everything before it with it.
//
// Several clerks save into one office: a change-set holds the office's save lock
// (platform/savelock.h) from the moment it is made until its commit ends, or it is abandoned, or
// it goes; so make it first and read what the save depends on (the record count, the record it
// replaces, its notes slot, the identifiers, the counter, the lines it bills) after. Nothing
// waits for a key while it holds the lock: a save refused before its commit abandons it before
// it says why. Made, it first completes a journal that a killed clerk's save left. A record a
// form brought up (NoteBroughtUp) is rewritten only while it stands as it was brought up:
// otherwise commit throws ChangedMeanwhile and writes nothing. A committed change counts each
// file it wrote (platform/changecount.h), so that the other clerks' screens see it. The files
// named by number stay open until commit returns.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/errors.h"
#include "platform/savelock.h"

namespace forms {

// Another clerk changed (or marked deleted) the record since this form brought it up.
class ChangedMeanwhile : public platform::RuntimeError {
public:
    ChangedMeanwhile(int file, int32_t record)
        : platform::RuntimeError(platform::kPathFileAccess, "changed by another user"), file(file), record(record) {}
    int file;
    int32_t record;
};

// Record n of an open random file as a form brought it up (ReadRecord notes it), and all of them
// forgotten when a screen opens. A record brought up as not there yet is noted with no bytes:
// one that another clerk made meanwhile counts as changed.
void NoteBroughtUp(int file, int32_t record, std::string_view bytes);
bool WasBroughtUp(int file, int32_t record);
void ForgetBroughtUp();

class ChangeSet {
public:
    ChangeSet();

    // A record number below 1, or bytes longer than the file's records, is refused here
    // (platform::RuntimeError), before anything is written; shorter bytes are padded with NUL
    // bytes. A second piece for the same record takes the place of the first.
    void putRecord(int file, int32_t record, std::string bytes);
    // Positions from 1.
    void putBytes(int file, int64_t position, std::string bytes);
    // One file a save; a second call takes the place of the first.
    void replaceFile(std::string name, std::string contents);
    // write(put) calls put(bytes) for each piece of the new contents in turn, at commit.
    using Pieces = std::function<void(std::string_view)>;
    void replaceFile(std::string name, std::function<void(const Pieces& put)> write);

    // Called once: before it nothing of the save is on disk, after it all of it, or none on a
    // failure. The lock goes as it ends.
    void commit();
    // Nothing of it written, the lock let go.
    void abandon();
    // How many records of the file the save changes, for saying what it did.
    int recordsOf(int file) const;

private:
    struct Record {
        int file;
        int32_t record;
        std::string bytes;
    };
    struct Bytes {
        int file;
        int64_t position;
        std::string bytes;
    };
    struct WholeFile {
        std::string name;
        std::function<void(const Pieces& put)> write;
    };
    class PutBack;

    void writeBytes(PutBack& putBack) const;
    void writeRecords(const std::vector<std::optional<std::string>>& old, PutBack& putBack) const;

    void countChanges() const;

    std::optional<platform::SaveLock> lock_;
    std::vector<Record> records_;
    std::vector<Bytes> bytes_;
    std::optional<WholeFile> replaced_;
};

}  // namespace forms
