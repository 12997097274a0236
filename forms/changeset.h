#pragma once
// Every save of the program is one change-set. A save first collects what it changes, touching
// no file:
//
//   putRecord(file, n, bytes)    record n of an open random file: rewritten in place, or appended
//                                when it lies past the end
//   putBytes(file, p, bytes)     bytes of an open binary file (the notes) from position p on, past
//                                its end included
//   replaceFile(name, contents)  one whole file replaced (an index)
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
// Nothing waits for a key between a save's first piece and its commit, and commit reads what it
// puts back afresh: a lock over the office's saves, and the checks of what a save depends on,
// belong at the start of commit and cover the save whole. The files named by number stay open
// until commit returns.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace forms {

class ChangeSet {
public:
    // A record number below 1, or bytes longer than the file's records, is refused here
    // (platform::RuntimeError), before anything is written; shorter bytes are padded with NUL
    // bytes. A second piece for the same record takes the place of the first.
    void putRecord(int file, int32_t record, std::string bytes);
    // Positions from 1.
    void putBytes(int file, int64_t position, std::string bytes);
    // One file a save; a second call takes the place of the first.
    void replaceFile(std::string name, std::string contents);

    bool empty() const { return records_.empty() && bytes_.empty() && !replaced_; }
    // Once committed, or failed, the change-set is empty again.
    void commit();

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
        std::string name, contents;
    };
    class PutBack;

    void writeBytes(PutBack& putBack) const;
    void writeRecords(const std::vector<std::optional<std::string>>& old, PutBack& putBack) const;

    std::vector<Record> records_;
    std::vector<Bytes> bytes_;
    std::optional<WholeFile> replaced_;
};

}  // namespace forms
