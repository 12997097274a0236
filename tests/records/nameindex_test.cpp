/*
 * Holds the name index's sort to the order of a reference exchange sort, then checks the index
 * kept in memory and the index files on disk. The sort tests make entries from fixed seeds, sort
 * copies both ways and want the same result down to the order of equal names. The file tests work
 * in the fixture's data directory and compare raw bytes, which pins both entry layouts. Faults
 * armed to make a write fail are cleared before the files are looked at again.
 */
#include "records/nameindex.h"

#include <algorithm>
#include <cstring>
#include <random>

#include <gtest/gtest.h>

#include "platform/diskio.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/records/exchangesort.h"
#include "tests/support/datadir.h"

namespace records {
namespace {

// Record numbers run from 1 to n in the order of the vector, so the result stands in record order.
// The code is the number modulo 10000 and so fits its four places; record 10000 gets "0".
std::vector<IndexEntry> RandomEntries(std::mt19937& random, int n, std::string_view alphabet, int nameLength) {
    std::vector<IndexEntry> entries;
    for (int i = 1; i <= n; ++i) {
        std::string name;
        for (int k = 0; k < nameLength; ++k) name += alphabet[random() % alphabet.size()];
        entries.push_back(MakeEntry(i, std::to_string(i % 10000), name));
    }
    return entries;
}

TEST(IndexSort, MatchesTheExchangeSortOnRandomIndexesWithAndWithoutEqualNames) {
    // With the seed fixed, a failing round comes back the same on the next run.
    std::mt19937 random(19);
    // Short names over a few letters give many equal names; long ones almost none.
    const std::string_view alphabets[] = {std::string_view("AB", 2), std::string_view("Aa \0\xff", 5),
                                          std::string_view("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 26)};
    int unlikeStableSort = 0;  // the cases only the exchange sort's own order of equal names passes
    for (int round = 0; round < 600; ++round) {
        // The first forty rounds take the lengths 0 to 39 in turn, so an empty index and a single
        // entry are certain to be tried; later rounds have up to 399 entries.
        const int n = round < 40 ? round : static_cast<int>(random() % 400);
        // The second alphabet carries its length because the NUL inside it would otherwise end it.
        // Its \xff sorts last only if bytes are compared unsigned.
        const std::string_view alphabet = alphabets[round % 3];
        // The 26 letters get names of 1 to 26 places, the other alphabets 1 to 3. Three places
        // over "AB" give at most 8 names, so a few hundred entries must repeat them.
        const int nameLength = 1 + static_cast<int>(random() % (round % 3 == 2 ? 26 : 3));
        std::vector<IndexEntry> fast = RandomEntries(random, n, alphabet, nameLength);
        std::vector<IndexEntry> reference = fast;
        std::vector<IndexEntry> stable = fast;
        IndexSort(fast);
        ReferenceIndexSort(reference);
        ASSERT_TRUE(SameEntries(fast, reference)) << "round " << round << " n " << n;
        // This leaves equal names in record order, the order that the exchange sort need not keep.
        std::stable_sort(stable.begin(), stable.end(), [](const IndexEntry& a, const IndexEntry& b) {
            return std::memcmp(a.name.data(), b.name.data(), kIndexNameLength) < 0;
        });
        if (!SameEntries(stable, reference)) ++unlikeStableSort;
    }
    // Guards the test itself: if record order of equal names nearly always matched the reference,
    // any stable sort would pass and the rounds would say little about ties.
    EXPECT_GT(unlikeStableSort, 100);
    // Four places over four letters make 256 names, so each comes about sixteen times.
    for (const int n : {4000, 4097}) {  // long enough for many gaps with repeated names
        std::vector<IndexEntry> fast = RandomEntries(random, n, "ABCD", 4);
        std::vector<IndexEntry> reference = fast;
        IndexSort(fast);
        ReferenceIndexSort(reference);
        ASSERT_TRUE(SameEntries(fast, reference)) << "n " << n;
    }
}

// An index that was sorted before comes back to the sort whole or with entries added after it;
// the sort keeps what is in order and sorts the rest, which must not change its result.
TEST(IndexSort, MatchesTheExchangeSortWhateverOrderTheEntriesComeIn) {
    std::mt19937 random(36);
    // Takes its entries by value, so the arrangement handed in stays as it was for the sort under
    // test.
    const auto sorted = [](std::vector<IndexEntry> entries) {
        ReferenceIndexSort(entries);
        return entries;
    };
    // The prefix pushes the random letters back in the name: 23 bytes of prefix leave just the
    // last three of the 26 places for them. Record numbers are kept and codes blanked.
    const auto withPrefix = [&](int n, const std::string& prefix) {
        std::vector<IndexEntry> entries = RandomEntries(random, n, "AB", 3);
        for (IndexEntry& entry : entries)
            entry = MakeEntry(entry.recordNumber, "", prefix + std::string(entry.nameText()));
        return entries;
    };
    struct Shape {
        const char* what;
        std::vector<IndexEntry> entries;
    };
    std::vector<IndexEntry> grown = sorted(RandomEntries(random, 3000, "ABC", 3));
    // The seven added entries carry on the numbering at 3001 and stand unsorted behind 3000 sorted
    // ones.
    for (const IndexEntry& added : RandomEntries(random, 7, "ABC", 3))
        grown.push_back(MakeEntry(static_cast<int32_t>(grown.size() + 1), "new", added.nameText()));
    // Distinct names first in name order, and equal names only among the last ones.
    const auto equalNamesLate = [&](int n, int distinct) {
        std::vector<IndexEntry> entries;
        for (int i = 1; i <= n; ++i) {
            // With n 3000 and distinct 2600, entries 1 to 2599 get A names made unique by the
            // number at their end, and 2600 to 2999 share seven Z names. The last entry gets an A
            // name too, since 3000 % 3000 is 0, so one late entry belongs far forward.
            const std::string name = i % n < distinct
                                         ? "A" + std::to_string(100000 + random() % 900000) + "-" + std::to_string(i)
                                         : "Z" + std::to_string(random() % 7);
            entries.push_back(MakeEntry(i, "", name));
        }
        return entries;
    };
    const Shape shapes[] = {
        {"equal names only after most others", equalNamesLate(3000, 2600)},
        {"equal names only after nearly all others", equalNamesLate(4100, 4080)},
        {"in name order already, equal names in the exchange sort's order",
         sorted(RandomEntries(random, 3000, "ABC", 3))},
        {"in name order, equal names as they came",
         [&] {
             std::vector<IndexEntry> entries = RandomEntries(random, 3000, "ABC", 3);
             std::stable_sort(entries.begin(), entries.end(), [](const IndexEntry& a, const IndexEntry& b) {
                 return std::memcmp(a.name.data(), b.name.data(), kIndexNameLength) < 0;
             });
             return entries;
         }()},
        {"sorted, then added to", grown},
        {"few names, long runs of each", RandomEntries(random, 5000, "AB", 2)},
        {"names that differ only in their last bytes", withPrefix(5000, std::string(23, 'x'))},
        {"names that differ only past the first sixteen bytes", withPrefix(5000, std::string(17, 'y'))},
    };
    for (const Shape& shape : shapes) {
        std::vector<IndexEntry> fast = shape.entries;
        IndexSort(fast);
        // The reference sorts the same arrangement, not record order, because where equal names
        // end up depends on the order they came in.
        EXPECT_TRUE(SameEntries(sorted(shape.entries), fast)) << shape.what;
    }
}

// The entries an opening reads back from an index file come in the file's order, not record
// order; sorted from there they must end as the exchange sort leaves them from record order.
TEST(IndexSort, EntriesInAnyOrderAreSortedAsFromRecordOrder) {
    std::mt19937 random(5);
    const std::vector<IndexEntry> records = RandomEntries(random, 2000, "AB", 3);
    std::vector<IndexEntry> wanted = records;
    ReferenceIndexSort(wanted);
    std::vector<IndexEntry> equalNamesSwapped = wanted;
    // Swaps the first two neighbours with equal names. The names still read in order afterwards,
    // so only the order of ties can give the change away. With 2000 entries over 8 names such a
    // pair must exist.
    for (size_t i = 1; i < equalNamesSwapped.size(); ++i) {
        if (equalNamesSwapped[i].name == equalNamesSwapped[i - 1].name) {
            std::swap(equalNamesSwapped[i], equalNamesSwapped[i - 1]);
            break;
        }
    }
    std::vector<IndexEntry> shuffled = records;
    std::shuffle(shuffled.begin(), shuffled.end(), random);
    // As an index file that lags gives them: a few entries later than their place (renamed
    // since), the missing ones after the rest.
    std::vector<IndexEntry> lagging = wanted;
    // The places go from high to low, so that erasing one does not shift those still to be taken.
    // The three entries end up last, in the order 1500, 700, 3.
    for (const size_t from : {1500u, 700u, 3u}) {
        lagging.push_back(lagging[from]);
        lagging.erase(lagging.begin() + static_cast<ptrdiff_t>(from));
    }
    // The copy goes in behind the original, which therefore still stands at 400 when it is erased;
    // the moved entry ends at 999.
    lagging.insert(lagging.begin() + 1000, lagging[400]);
    lagging.erase(lagging.begin() + 400);
    struct Arrangement {
        const char* what;
        std::vector<IndexEntry> entries;
        // What SortFromRecordOrder should return: true if the entries already stood in their final
        // order, ties included.
        bool inOrder;
    };
    const Arrangement arrangements[] = {
        {"as the sort leaves them", wanted, true},
        {"two equal names the other way round", equalNamesSwapped, false},
        {"a few out of place", lagging, false},
        {"in record order", records, false},
        {"shuffled", shuffled, false},
        {"backwards", std::vector<IndexEntry>(wanted.rbegin(), wanted.rend()), false},
    };
    for (const Arrangement& arrangement : arrangements) {
        std::vector<IndexEntry> entries = arrangement.entries;
        EXPECT_EQ(SortFromRecordOrder(entries), arrangement.inOrder) << arrangement.what;
        EXPECT_TRUE(SameEntries(wanted, entries)) << arrangement.what;
    }
}

// The first bytes are 0x20, 0x5A, 0x61 and 0x81, which gives records 4, 3, 1, 2. Compared as
// signed, 0x81 would be negative and put record 2 first.
TEST(IndexSort, ComparesNameBytesUnsignedSoCapitalsComeFirst) {
    std::vector<IndexEntry> entries = {MakeEntry(1, "1", "adams"), MakeEntry(2, "2", "\x81lvarez"),
                                       MakeEntry(3, "3", "Zuber"), MakeEntry(4, "4", " Blank")};
    IndexSort(entries);
    std::vector<int32_t> order;
    for (const IndexEntry& e : entries) order.push_back(e.recordNumber);
    EXPECT_EQ(order, (std::vector<int32_t>{4, 3, 1, 2}));
    EXPECT_EQ(entries[0].codeText(), "4   ");  // the identifier travels with its name
}

TEST(NameIndex, RoomIsTheRecordsPlusFiftyAndGrowsPastIt) {
    std::vector<IndexEntry> found;
    for (int i = 1; i <= 3; ++i) found.push_back(MakeEntry(i, "C" + std::to_string(i), "Name"));
    NameIndex index(found);
    EXPECT_EQ(index.count(), 3);
    EXPECT_EQ(index.room(), 53);
    // Three entries leave room for 53, so the adds from the 54th entry on go past the room and
    // must still succeed.
    for (int i = 4; i <= 60; ++i) ASSERT_TRUE(index.add(MakeEntry(i, "", "Later")));
    EXPECT_EQ(index.count(), 60);
    EXPECT_EQ(index.entry(60).recordNumber, 60);

    ASSERT_TRUE(index.replace(2, "NEW", "Aardvark"));
    EXPECT_FALSE(index.replace(99, "X", "Y"));
    // The sort comes before the rebuild because the list takes the entries in the order they then
    // have. Entries are counted from 1 and names from 0, so entry(1) and names()[0] are the same
    // one.
    index.sort();
    index.rebuildNames();
    ASSERT_EQ(index.names().size(), 60u);
    EXPECT_EQ(index.names()[0], "Aardvark                  ");
    EXPECT_EQ(index.entry(1).codeText(), "NEW ");

    // The list is made when first wanted, but as the entries stood when it was rebuilt.
    index.rebuildNames();
    // Aaron sorts behind Aardvark, so the first name is the same with or without it; the count
    // staying at 60 shows that the list leaves it out.
    ASSERT_TRUE(index.add(MakeEntry(61, "", "Aaron")));
    index.sort();
    EXPECT_EQ(index.names().size(), 60u);
    EXPECT_EQ(index.names()[0], "Aardvark                  ");
}

class IndexFileTest : public support::DataDirTest {};

TEST_F(IndexFileTest, WritesEntriesAndKeepsTheSurplusOfALongerFile) {
    // An entry is 34 bytes: 4 of number, 4 of code and 26 of name. Two new ones cover 68 of the
    // 107 bytes here, and the last 39 must survive.
    WriteFile("CLIENT.NDX", std::string(34 * 3 + 5, 'x'));  // three old entries and a torn tail
    const std::vector<IndexEntry> entries = {MakeEntry(0x01020304, "AB", "Smith"), MakeEntry(-1, "ABCDEFG", "")};
    WriteIndexFile("client.ndx", entries, kNameIndexFile);
    const std::string bytes = ReadFile("CLIENT.NDX");
    ASSERT_EQ(bytes.size(), 34u * 3 + 5);
    // The literal is split after \x01 because the A and B would otherwise be read as more hex
    // digits.
    EXPECT_EQ(bytes.substr(0, 34), std::string("\x04\x03\x02\x01" "AB  Smith", 13) + std::string(21, ' '));
    EXPECT_EQ(bytes.substr(34, 8), std::string("\xff\xff\xff\xff" "ABCD", 8));
    EXPECT_EQ(bytes.substr(68), std::string(34 + 5, 'x'));
}

// The entry is 38 bytes here. The literal's length of 17 counts 4 of number, 4 zeros, 4 of code
// and the 5 letters of Jones.
TEST_F(IndexFileTest, ReturnLayoutPutsFourZeroBytesBeforeTheIdentifier) {
    WriteIndexFile("RETINP.NDX", std::vector<IndexEntry>{MakeEntry(7, "C1", "Jones")}, kReturnIndexFile);
    EXPECT_EQ(ReadFile("RETINP.NDX"),
              std::string("\x07\0\0\0\0\0\0\0" "C1  Jones", 17) + std::string(21, ' '));
}

TEST_F(IndexFileTest, AFailedWriteOrFlushLeavesTheOldIndexWhole) {
    const std::string old(34 * 4, 'o');
    const std::vector<IndexEntry> entries = {MakeEntry(1, "A", "New"), MakeEntry(2, "B", "Newer")};
    for (const bool failSync : {false, true}) {
        for (const auto kind : {platform::faults::Kind::DiskFull, platform::faults::Kind::ShortWrite}) {
            WriteFile("CLIENT.NDX", old);
            if (failSync) {
                platform::faults::FailSync(1, kind);
            } else {
                platform::faults::FailWrite(1, kind);
            }
            EXPECT_THROW(WriteIndexFile("CLIENT.NDX", entries, kNameIndexFile), platform::RuntimeError);
            // Cleared before the next round, which arms its own fault.
            platform::faults::Clear();
            EXPECT_EQ(ReadFile("CLIENT.NDX"), old);
        }
    }
    WriteIndexFile("CLIENT.NDX", entries, kNameIndexFile);
    EXPECT_EQ(ReadFile("CLIENT.NDX").substr(68), old.substr(68));
    EXPECT_EQ(std::filesystem::directory_iterator(dir_)->path().filename(), "CLIENT.NDX");  // no temporary left

    // A large index goes to the disk in pieces: a later one failing leaves the old index too.
    std::vector<IndexEntry> many;
    // 20000 entries of 34 bytes come to 680000 bytes.
    for (int i = 1; i <= 20000; ++i) many.push_back(MakeEntry(i, "C", "Name " + std::to_string(i)));
    for (const int nth : {2, 3}) {
        WriteFile("CLIENT.NDX", old);
        platform::faults::FailWrite(nth, platform::faults::Kind::ShortWrite);
        EXPECT_THROW(WriteIndexFile("CLIENT.NDX", many, kNameIndexFile), platform::RuntimeError) << nth;
        EXPECT_TRUE(platform::faults::Fired()) << nth;
        platform::faults::Clear();
        EXPECT_EQ(ReadFile("CLIENT.NDX"), old) << nth;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1) << nth;
    }
}

// Where there was no index, a failed first write leaves none: an empty one would list nothing.
TEST_F(IndexFileTest, AFailedFirstWriteLeavesNoIndexWhereThereWasNone) {
    platform::faults::FailWrite(1, platform::faults::Kind::DiskFull);
    EXPECT_THROW(WriteIndexFile("CLIENT.NDX", std::vector<IndexEntry>{MakeEntry(1, "A", "New")}, kNameIndexFile),
                 platform::RuntimeError);
    platform::faults::Clear();
    // An empty directory rules out a leftover temporary as well as an index.
    EXPECT_TRUE(std::filesystem::is_empty(dir_));
    WriteIndexFile("EMPLOY.NDX", std::vector<IndexEntry>{}, kNameIndexFile);
    EXPECT_TRUE(platform::DataFileExists("EMPLOY.NDX"));  // an index of no records is written all the same
}

TEST_F(IndexFileTest, ReadsBackEveryWholeEntryOfEitherLayout) {
    EXPECT_TRUE(ReadIndexFile("CLIENT.NDX", kNameIndexFile).empty());  // missing
    // More entries than one read block holds.
    std::vector<IndexEntry> entries;
    // The numbers run from -39997 to 53000, past what 16 bits hold on both sides of zero.
    for (int i = 1; i <= 31000; ++i) entries.push_back(MakeEntry(i * 3 - 40000, std::to_string(i % 997), "N" + std::to_string(i)));
    for (const IndexFileFormat& format : {kNameIndexFile, kReturnIndexFile}) {
        const std::string name = format.entryLength == 34 ? "CLIENT.NDX" : "RETINP.NDX";
        WriteIndexFile(name, entries, format);
        WriteFile(name, ReadFile(name) + "torn");
        const std::vector<IndexEntry> read = ReadIndexFile(name, format);
        ASSERT_EQ(read.size(), entries.size()) << name;
        // 30840 entries of 34 bytes are the most that fit whole in 1 MiB, so the middle two
        // indexes lie on either side of that mark.
        for (size_t i : {size_t{0}, size_t{30839}, size_t{30840}, entries.size() - 1}) {
            EXPECT_EQ(read[i].recordNumber, entries[i].recordNumber) << name << i;
            EXPECT_EQ(read[i].codeText(), entries[i].codeText()) << name << i;
            EXPECT_EQ(read[i].nameText(), entries[i].nameText()) << name << i;
        }
    }
}

TEST_F(IndexFileTest, EntriesComeFromEveryWholeRecordReadInBlocks) {
    // More records than one read block holds, and a torn record at the end that is not counted.
    constexpr int kLength = 215;
    constexpr int kRecords = 5003;
    std::string file;
    for (int i = 1; i <= kRecords; ++i) {
        // The record is filled with NULs, so whatever follows a short code or name shows up in the
        // entry read.
        std::string record(kLength, '\0');
        const std::string code = std::to_string(i % 10000);
        record.replace(3, code.size(), code);
        record.replace(8, 5, "Name" + std::to_string(i % 10));
        file += record;
    }
    WriteFile("CLIENT.DB", file + "torn");
    platform::FileTable& files = platform::files();
    files.open(1, "CLIENT.DB", platform::FileMode::Random, kLength);
    // The division drops the four torn bytes and leaves 5003.
    const int32_t count = static_cast<int32_t>(files.length(1) / kLength);
    const std::vector<IndexEntry> entries = ReadIndexEntries(1, kLength, count, IndexSource{3, 8, 26});
    // A shorter name is padded with blanks.
    const std::vector<IndexEntry> prefixes = ReadIndexEntries(1, kLength, 2, IndexSource{3, 8, 5});
    // Closed ahead of the assertions, since one that fails leaves the test at once.
    files.close(1);
    ASSERT_EQ(prefixes.size(), 2u);
    EXPECT_EQ(std::string(prefixes[1].nameText()), "Name2" + std::string(21, ' '));
    ASSERT_EQ(entries.size(), static_cast<size_t>(kRecords));
    EXPECT_EQ(entries[4999].recordNumber, 5000);
    EXPECT_EQ(std::string(entries[4999].codeText()), std::string("5000"));
    EXPECT_EQ(std::string(entries[4999].nameText()), std::string("Name0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0", 26));
}

}  // namespace
}  // namespace records
