/*
 * Runs WriteOpeningIndex over generated data files and holds the index file it leaves against one
 * worked out separately from every record. A test puts records and index into a known state,
 * damages one of them, and lets ExpectWrittenAsFromScratch do the opening and the comparison. The
 * disk log tells whether the opening wrote at all, which matters as much as the bytes: an index
 * that is already right must not be written again.
 */
#include "records/indexfiles.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/diskio.h"
#include "records/clients.h"
#include "records/conventions.h"
#include "records/employees.h"
#include "records/timesheets.h"
#include "tests/records/exchangesort.h"
#include "tests/support/datadir.h"

namespace records {
namespace {

// The texts are laid over a record of blanks by byte offset. Each must end within the record:
// replace would otherwise lengthen the string and shift every record that follows.
std::string Record(int length, std::initializer_list<std::pair<int, std::string>> fields) {
    std::string record(static_cast<size_t>(length), ' ');
    for (const auto& [at, text] : fields) record.replace(static_cast<size_t>(at), text.size(), text);
    return record;
}

// Clients and employees over a few names, so that many names are equal.
std::string People(const OfficeIndex& index, int count, int firstNumber = 1) {
    static const char* const kNames[] = {"Baker", "Adams", "Carter", "Adams", "Diaz, Ana", "baker", "Baker"};
    std::string file;
    // The name depends on i / 5 alone: records 1 to 4 are Baker, 5 to 9 Adams, 10 to 14 Carter,
    // and the round starts again at 35. With firstNumber a later batch carries on the numbering,
    // so 5 records from 301 continue a file of 300.
    for (int i = firstNumber; i < firstNumber + count; ++i)
        file += Record(index.recordLength, {{index.source.codeOffset, "C" + std::to_string(i % 1000)},
                                            {index.source.nameOffset, kNames[(i * 7 + i / 5) % 7]}});
    return file;
}

std::string TimeSheets(int count) {
    std::string file;
    // The text at offset 1 comes back every 97 records and the one at 31 every 9000, so equal
    // values lie far apart in a long file.
    for (int i = 1; i <= count; ++i)
        file += Record(kTimeSheetRecordLength, {{1, "E" + std::to_string(i % 97)}, {31, std::to_string(i % 9000)}});
    return file;
}

class OpeningIndexTest : public support::DataDirTest {
protected:
    // The entries an opening must come to, worked out the long way: every record's entry, in
    // record order, put through the exchange sort as written.
    static std::vector<IndexEntry> Wanted(const OfficeIndex& index) {
        const std::string records = ReadFile(index.recordFile);
        const auto length = static_cast<size_t>(index.recordLength);
        std::vector<IndexEntry> entries;
        // Only whole records count; a shorter tail gives no entry. Record numbers start at 1: with
        // records of 100 bytes, offset 200 is record 3.
        for (size_t at = 0; at + length <= records.size(); at += length)
            entries.push_back(EntryOfRecord(static_cast<int32_t>(at / length + 1),
                                            std::string_view(records).substr(at, length), index.source));
        // An index that is not by name stays in record order.
        if (index.byName) ReferenceIndexSort(entries);
        return entries;
    }

    // Opens the index as its screen does; `wrote` tells whether anything reached the disk.
    static NameIndex Open(const OfficeIndex& index, bool& wrote) {
        platform::diskio::StartLog();
        NameIndex opened;
        {
            // The inner block ends the life of the records file before the log is stopped, so
            // whatever its closing does is logged too.
            const DirectFile records(index.recordFile, index.recordLength);
            opened = WriteOpeningIndex(index, records.number(), records.recordCount());
        }
        const std::vector<std::string> log = platform::diskio::StopLog();
        // Renames and unlinks count as well, since they change what is on disk without a write.
        wrote = std::any_of(log.begin(), log.end(), [](const std::string& line) {
            return line.starts_with("write") || line.starts_with("rename") || line.starts_with("unlink");
        });
        return opened;
    }

    // The index file as the opening leaves it, and what it must be: what a sort of every record
    // from scratch writes over the file as it stood; written only when that differs.
    void ExpectWrittenAsFromScratch(const OfficeIndex& index, const std::string& what) {
        // Everything expected is worked out before Open, which may change the very file that the
        // expectation builds on.
        const std::vector<IndexEntry> wanted = Wanted(index);
        // A missing file and an empty one both give an empty string here, so existence is kept
        // apart: a missing index must be written even when there is nothing to put in it.
        const bool existed = platform::DataFileExists(index.name);
        const std::string before = existed ? ReadFile(index.name) : "";
        const std::string after = WrittenIndexFile(before, wanted, index.format);
        bool wrote = false;
        const NameIndex opened = Open(index, wrote);
        EXPECT_EQ(ReadFile(index.name), after) << index.name << ": " << what;
        EXPECT_EQ(wrote, !existed || after != before) << index.name << ": " << what;
        // Only an index by name hands its entries back; for the others the file is all there is to
        // compare.
        if (index.byName) {
            EXPECT_TRUE(SameEntries(wanted, opened.entries())) << index.name << ": " << what;
        }
    }
};

TEST_F(OpeningIndexTest, AnIndexThatHoldsWhatTheOpeningWritesIsLeftUntouched) {
    WriteFile("CLIENT.DB", People(kClientIndex, 300));
    WriteFile("EMPLOY.DB", People(kEmployeeIndex, 40));
    WriteFile("TIMESH.DB", TimeSheets(30000));  // more index entries than one read block holds
    for (const OfficeIndex* index : kOfficeIndexes) {
        ExpectWrittenAsFromScratch(*index, "no index yet");
        WriteFile(index->name, ReadFile(index->name) + "past");  // what lies past the entries stays
        const std::string written = ReadFile(index->name);
        // Starting from true, the check below passes only if Open has found no write in the log.
        bool wrote = true;
        const NameIndex opened = Open(*index, wrote);
        EXPECT_FALSE(wrote) << index->name;
        EXPECT_EQ(ReadFile(index->name), written) << index->name;
        if (index->byName) {
            EXPECT_TRUE(SameEntries(Wanted(*index), opened.entries())) << index->name;
        } else {
            EXPECT_EQ(opened.count(), 0) << index->name;  // written only, nothing kept
        }
    }
}

// Whatever an index file holds, the opening leaves it as a sort of every record from scratch
// would: entries the file holds rightly are only the way there.
TEST_F(OpeningIndexTest, AnyOtherIndexIsWrittenAsSortingEveryRecordAfreshWouldWriteIt) {
    // Each apply edits copies of the two files in memory; the loop further down writes them back.
    struct Damage {
        const char* what;
        std::function<void(const OfficeIndex&, std::string& records, std::string& index)> apply;
    };
    // Byte offset of entry k, counted from 0: slot 9 is where the tenth entry starts.
    const auto slot = [](const OfficeIndex& index, int k) { return static_cast<size_t>(k * index.format.entryLength); };
    const Damage damages[] = {
        {"a client renamed since",
         [](const OfficeIndex& index, std::string& records, std::string&) {
             // Record 7 was Adams. As Zoe it sorts by bytes after Diaz but before the lower-case
             // baker, so its entry has to move nearly the whole length of the index.
             records.replace(static_cast<size_t>(6 * index.recordLength + index.source.nameOffset), 5, "Zoe  ");
         }},
        {"clients added since",
         [](const OfficeIndex& index, std::string& records, std::string&) { records += People(index, 5, 301); }},
        {"clients dropped by a rebuild",
         [](const OfficeIndex& index, std::string& records, std::string&) {
             // The index still lists 300 records, 50 of which are gone.
             records.resize(static_cast<size_t>(250 * index.recordLength));
         }},
        {"two equal names the other way round",
         [&](const OfficeIndex& index, std::string&, std::string& file) {
             // Finds the first two neighbours with equal names and swaps their whole entries. The
             // names still stand in order, but the order of equals is part of the reference
             // result, so the file is wrong. The loop has no end test and relies on such a pair
             // existing, as it does with 300 records over five different names.
             for (int k = 1;; ++k) {
                 const size_t at = slot(index, k), nameAt = static_cast<size_t>(index.format.nameOffset);
                 if (file.compare(at + nameAt, kIndexNameLength, file, slot(index, k - 1) + nameAt, kIndexNameLength) !=
                     0)
                     continue;
                 const std::string previous =
                     file.substr(slot(index, k - 1), static_cast<size_t>(index.format.entryLength));
                 file.replace(slot(index, k - 1), previous.size(), file.substr(at, previous.size()));
                 file.replace(at, previous.size(), previous);
                 break;
             }
         }},
        {"one client listed twice",
         [&](const OfficeIndex& index, std::string&, std::string& file) {
             // The fifth entry becomes a copy of the fourth, so one record is listed twice and
             // another not at all, while the number of entries still agrees.
             file.replace(slot(index, 4), static_cast<size_t>(index.format.entryLength),
                          file.substr(slot(index, 3), static_cast<size_t>(index.format.entryLength)));
         }},
        {"a record number past the records",
         [&](const OfficeIndex& index, std::string&, std::string& file) {
             // Read low byte first this is 0x12D = 301, one past the 300 records. The length is
             // given because the zero bytes would otherwise end the string.
             file.replace(slot(index, 9), 4, std::string("\x2d\x01\0\0", 4));
         }},
        {"a byte where the programs write nothing",
         [&](const OfficeIndex& index, std::string&, std::string& file) {
             // The return index's four zero bytes, or the last name byte of the client index.
             file[slot(index, 2) + static_cast<size_t>(index.format.entryLength == 38 ? 5 : 33)] = 'x';
         }},
        {"shorter than the records, its last entry torn",
         [&](const OfficeIndex& index, std::string&, std::string& file) { file.resize(slot(index, 100) + 7); }},
        {"old entries and a torn one past the records",
         [](const OfficeIndex&, std::string&, std::string& file) { file += std::string(80, '\x01') + "torn"; }},
        {"not an index at all",
         [](const OfficeIndex&, std::string&, std::string& file) { file.assign(file.size(), '\xff'); }},
    };
    for (const OfficeIndex* index : {&kClientIndex, &kReturnIndex}) {
        for (const Damage& damage : damages) {
            WriteFile("CLIENT.DB", People(*index, 300));
            // Each damage starts from an index built afresh; without the removal it would start
            // from what the previous damage left behind.
            std::remove(index->name);
            bool wrote = false;
            Open(*index, wrote);
            std::string records = ReadFile("CLIENT.DB"), file = ReadFile(index->name);
            damage.apply(*index, records, file);
            WriteFile("CLIENT.DB", records);
            WriteFile(index->name, file);
            ExpectWrittenAsFromScratch(*index, damage.what);
        }
    }
    // Employee names are 24 bytes in the record and 26 in the index.
    WriteFile("EMPLOY.DB", People(kEmployeeIndex, 40));
    ExpectWrittenAsFromScratch(kEmployeeIndex, "no index yet");
    // The index on disk now lists 40 employees while the records hold 43.
    WriteFile("EMPLOY.DB", ReadFile("EMPLOY.DB") + People(kEmployeeIndex, 3, 41));
    ExpectWrittenAsFromScratch(kEmployeeIndex, "employees added since");
}

TEST_F(OpeningIndexTest, TheTimeSheetIndexIsWrittenFromItsFirstEntryThatDiffers) {
    struct Damage {
        const char* what;
        std::function<void(std::string& records, std::string& index)> apply;
    };
    // Entries here are 12 bytes long. The changed bit lies in byte 9 of entry 28001, the 16 bytes
    // added make one whole entry and 4 bytes of another, and cutting off 5 leaves 7 bytes of the
    // last entry.
    const Damage damages[] = {
        {"time sheets added since", [](std::string& records, std::string&) { records += TimeSheets(1000); }},
        {"one changed far in",
         [](std::string& records, std::string&) {
             // Sheet 25001 holds 7001 at this offset (25001 % 9000), so the four new characters
             // replace the number exactly.
             records.replace(static_cast<size_t>(25000 * kTimeSheetRecordLength + 31), 4, "X999");
         }},
        {"a changed entry far in",
         [](std::string&, std::string& file) { file[static_cast<size_t>(28000 * 12 + 9)] ^= 1; }},
        {"old entries and a torn one past the time sheets",
         [](std::string&, std::string& file) { file += "0123456789abcdef"; }},
        {"torn short", [](std::string&, std::string& file) { file.resize(file.size() - 5); }},
        {"removed", [](std::string&, std::string&) { std::remove("TIMESH.NDX"); }},
    };
    for (const Damage& damage : damages) {
        WriteFile("TIMESH.DB", TimeSheets(30000));
        std::remove("TIMESH.NDX");
        bool wrote = false;
        Open(kTimeSheetIndex, wrote);
        std::string records = ReadFile("TIMESH.DB"), file = ReadFile("TIMESH.NDX");
        damage.apply(records, file);
        WriteFile("TIMESH.DB", records);
        // One damage deletes the index itself; writing the copy back would undo it.
        if (platform::DataFileExists("TIMESH.NDX")) WriteFile("TIMESH.NDX", file);
        ExpectWrittenAsFromScratch(kTimeSheetIndex, damage.what);
    }
}

}  // namespace
}  // namespace records
