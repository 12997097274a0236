/*
 * Runs record files and their notes files through real disk files and checks them byte by byte,
 * both through ReadRecord and by reading the files from outside. A form is a pair of parallel
 * tables: entry 0 stands for the form itself, with the file numbers in defs and the record buffer
 * in texts, and the fields follow from entry 1. Fixed-length fields travel inside the buffer,
 * while notes text lies in a second file as length-prefixed slots that the record names by
 * position. A test therefore opens the form, fills buffer and notes text, calls WriteRecord, and
 * compares bytes or reads back. The later tests make writes and syncs fail in turn to check what a
 * broken save leaves behind.
 */
#include "forms/taly15io.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "formmodel/fieldconvert.h"
#include "formmodel/lebytes.h"
#include "platform/diskio.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "tests/support/datadir.h"

namespace forms {
namespace {

namespace fs = std::filesystem;

std::string Slurp(const std::string& name) { return support::ReadFile(name); }

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next line may open it.
void Spit(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

std::string Int32Bytes(int32_t v) {
    std::string s(4, '\0');
    PutInt32(reinterpret_cast<uint8_t*>(s.data()), v);
    return s;
}

// Slot bytes: 2-byte length and the text.
std::string Slot(const std::string& text) {
    std::string s(2, '\0');
    // The length word is a signed 16-bit count of the text alone: Slot("X") takes 3 bytes and
    // Slot("AB") takes 4, which is where the expected positions below come from.
    PutInt16(reinterpret_cast<uint8_t*>(s.data()), static_cast<int16_t>(text.size()));
    return s + text;
}

// Each test works in a fresh data directory, which is the current directory.
class RecordFileTest : public support::DataDirTest {
protected:
    // The open files belong to platform::files(), not to the fixture, so they would outlive the
    // test unless closed here, before the base class finishes with the directory.
    void TearDown() override {
        platform::files().closeAll();
        DataDirTest::TearDown();
    }

    // A form of the given fields, laid out as the loader lays them out.
    static std::pair<FieldDefTable, FieldTextTable> Form(const std::vector<FieldDef>& fields) {
        // Entry 0 is the form's own, so the first field lands at index 1 and field k has the same
        // index in defs and texts.
        FieldDefTable defs(1);
        defs[0].setFieldCount(static_cast<int>(fields.size()));
        defs.insert(defs.end(), fields.begin(), fields.end());
        // Needs the field count and all the fields in place, since each record position follows
        // from the lengths of the fields before it.
        ComputeRecordPositions(defs, 0);
        return {defs, FieldTextTable(defs.size())};
    }
    static FieldDef Field(FieldType type, int recordLen, int width = 0) {
        FieldDef def;
        def.setFieldType(type);
        def.setRecordLen(recordLen);
        def.setLeftCol(1);
        // With the left column at 1 the right column equals the width; a width of 0 means the
        // field is shown as wide as it is stored.
        def.setRightCol(width > 0 ? width : recordLen);
        return def;
    }

    // NAME (text 6), NOTES (position 4), COUNT (integer 2): 12-byte records.
    void OpenNotesForm() {
        // Both tables are replaced, and with them the file numbers kept in defs[0]. A test that
        // opens the form again closes the files first.
        std::tie(defs, texts) = Form({Field(FieldType::Text, 6), Field(FieldType::Notes, 4, 40),
                                      Field(FieldType::Integer, 2, 5)});
        OpenRecordFile("NOTED", texts, defs);
    }
    static constexpr int kNotes = 2;
    // 6 + 4 + 2 bytes: the name at offsets 0 to 5, the notes position at 6 to 9, the count at 10
    // and 11.
    static constexpr int kRecordLength = 12;

    // Refers into texts, so a change made through it goes into the next WriteRecord, and the
    // reference must not be kept across a new OpenNotesForm.
    std::string& buffer() { return RecordBuffer(texts); }
    // Sets the name bytes and the notes text and nothing else. The count and the notes position in
    // the buffer stay as the last open, read or write left them, which the tests use to bring in
    // another record's position.
    void Write(int32_t n, const std::string& name, const std::string& notes) {
        // Pads or cuts to exactly 6 bytes, "NEW" becoming "NEW   ", so that the fields behind the
        // name don't shift.
        buffer().replace(0, 6, (name + "      ").substr(0, 6));
        texts[kNotes].value = notes;
        WriteRecord(n, texts, defs);
    }
    // Reading replaces the buffer and the notes text, so whatever a test had prepared there is
    // gone after this call.
    std::string Notes(int32_t n) {
        ReadRecord(n, texts, defs);
        return texts[kNotes].value;
    }
    // Takes the position from the file itself, not from the buffer: for record 2 the four bytes
    // start at 12 + 6 = 18. The record must already be in the file.
    static int32_t StoredPosition(int32_t n) {
        const std::string db = Slurp("NOTED.DB");
        return GetInt32(reinterpret_cast<const uint8_t*>(db.data()) + (n - 1) * kRecordLength + 6);
    }

    FieldDefTable defs;
    FieldTextTable texts;
};

TEST_F(RecordFileTest, OpenCreatesMissingFilesAndBindsThem) {
    OpenNotesForm();
    EXPECT_TRUE(fs::exists("NOTED.DB"));
    EXPECT_TRUE(fs::exists("NOTED.NOT"));
    EXPECT_EQ(fs::file_size("NOTED.DB"), 0u);
    EXPECT_EQ(fs::file_size("NOTED.NOT"), 0u);
    EXPECT_TRUE(platform::files().isOpen(defs[0].dataFile()));
    EXPECT_TRUE(platform::files().isOpen(defs[0].notesFile()));
    EXPECT_NE(defs[0].dataFile(), defs[0].notesFile());
    // The length comes from the fields of the form; the empty file could not supply it.
    EXPECT_EQ(platform::files().recordLength(defs[0].dataFile()), kRecordLength);
    EXPECT_EQ(buffer().size(), static_cast<size_t>(kRecordLength));
    EXPECT_EQ(RecordCount(defs), 0);

    // A form without notes gets no notes file; the .DBF variant binds that file.
    auto [plainDefs, plainTexts] = Form({Field(FieldType::Text, 5)});
    // The name is given in lower case and the file is expected in upper case.
    OpenRecordFileDbf("plain", plainTexts, plainDefs);
    EXPECT_TRUE(fs::exists("PLAIN.DBF"));
    EXPECT_FALSE(fs::exists("PLAIN.NOT"));
    // File number 0 stands for no notes file.
    EXPECT_EQ(plainDefs[0].notesFile(), 0);
    // Entry 0 of texts is the record buffer, so this sets all five bytes of the record at once.
    plainTexts[0].value = "ABCDE";
    WriteRecord(1, plainTexts, plainDefs);
    EXPECT_EQ(Slurp("PLAIN.DBF"), "ABCDE");
}

// Each case: records 1.. written with the first notes texts in turn, then record `read` read
// into the form and written as record `write` with new notes.
struct NotesCase {
    const char* name;
    std::vector<std::string> before;
    // Both count from 1. A `write` one above the number of `before` texts makes a new record.
    int32_t read, write;
    std::string text;
    std::string notesFile;  // expected bytes
    // Positions count the bytes of the notes file from 1, which leaves 0 free to mean no notes.
    // After the 3 bytes of Slot("X") the next slot is at 4.
    int32_t position;       // expected in record `write`
};

TEST_F(RecordFileTest, NotesSlotsAreReusedAppendedOrDropped) {
    // The rule behind the cases: notes go back into the record's own slot if they are no longer
    // than its text, or if that slot is the last in the file; otherwise they are appended. "HI"
    // over "HELLO WORLD" rewrites the length and two letters and leaves "LLO WORLD" behind.
    // "ABCDEF" does not fit the slot "AB" at 1 with another slot behind it, so it goes after 4 + 3
    // bytes, at 8.
    const std::vector<NotesCase> cases = {
        {"shrinking reuses the slot, the rest stays behind", {"HELLO WORLD", "X"}, 1, 1, "HI",
         Slot("HI") + "LLO WORLD" + Slot("X"), 1},
        {"growing the last slot rewrites it in place", {"X", "AB"}, 2, 2, "ABCDEF",
         Slot("X") + Slot("ABCDEF"), 4},
        {"growing a slot followed by others appends", {"AB", "X"}, 1, 1, "ABCDEF",
         Slot("AB") + Slot("X") + Slot("ABCDEF"), 8},
        {"empty notes store position 0", {"AB"}, 1, 1, "", Slot("AB"), 0},
        {"a new record always appends, whatever the buffer holds", {"AB"}, 1, 2, "Z",
         Slot("AB") + Slot("Z"), 5},
        {"an existing record reuses its own slot, not the one last read", {"AB", "CD"}, 1, 2, "Z",
         Slot("AB") + Slot("Z") + "D", 5},
    };
    for (const NotesCase& c : cases) {
        SCOPED_TRACE(c.name);
        platform::files().closeAll();
        fs::remove("NOTED.DB");
        fs::remove("NOTED.NOT");
        OpenNotesForm();
        for (size_t i = 0; i < c.before.size(); ++i)
            Write(static_cast<int32_t>(i + 1), "REC" + std::to_string(i + 1), c.before[i]);
        // Puts the notes position of record `read` in the buffer. Where `write` is another record,
        // that position is the wrong one: trusting it would overwrite the slot of record 1.
        ReadRecord(c.read, texts, defs);
        Write(c.write, "NEW", c.text);

        EXPECT_EQ(Slurp("NOTED.NOT"), c.notesFile);
        EXPECT_EQ(StoredPosition(c.write), c.position);
        EXPECT_EQ(Slurp("NOTED.DB").substr((c.write - 1) * kRecordLength, 6), "NEW   ");
        EXPECT_EQ(Notes(c.write), c.text);
        // The records not written must still find their own notes, which shows that no slot was
        // overwritten by a neighbour's text.
        for (size_t i = 0; i < c.before.size(); ++i) {
            const auto n = static_cast<int32_t>(i + 1);
            if (n != c.write) {
                EXPECT_EQ(Notes(n), c.before[i]);
            }
        }
    }
}

// Every stored type through StoreField, the record file and back through LoadFieldsFromRecord;
// a second record holds every field blank.
TEST_F(RecordFileTest, EveryStoredTypeRoundTrips) {
    struct FieldRow {
        FieldType type;
        int recordLen, width;
        std::string text;
    };
    const std::vector<FieldRow> rows = {
        {FieldType::Text, 8, 8, "Hello"},
        {FieldType::UpperText, 6, 6, "abc"},
        {FieldType::Integer, 2, 6, "-123"},
        {FieldType::Single, 4, 10, "1.5"},
        {FieldType::Double, 8, 12, "-3.25e10"},
        {FieldType::Date, 2, 10, "03-07-1993"},
        {FieldType::Phone, 10, 14, "(212) 555-1234"},
        {FieldType::SocialSecurity, 9, 11, "123-45-6789"},
        {FieldType::Zip, 9, 10, "12345-6789"},
        {FieldType::Money, 8, 12, "$1,234.5"},
        {FieldType::Indirect, 4, 8, "42"},  // behaves as Long
        {FieldType::Toggle, 1, 1, "N"},
        {FieldType::NumericText, 5, 5, "00123"},
        {FieldType::Notes, 4, 30, "first line\x14second\x14"},
        {FieldType::Long, 4, 10, "-70000"},
        {FieldType::DateDMY, 2, 10, "25-12-1999"},
        {FieldType::Choice, 6, 6, "pick"},
        {FieldType::Capitalised, 10, 10, "john smith"},
        {FieldType::Button, 3, 3, ""},
    };
    std::vector<FieldDef> fields;
    for (const FieldRow& row : rows) {
        FieldDef def = Field(row.type, row.recordLen, row.width);
        def.setDecimals(row.type == FieldType::Money ? 2 : -1);
        // Limits far wider than the samples, such as -3.25e10, so that no value is turned down for
        // its range.
        def.setLowLimit(-1e12);
        def.setHighLimit(1e12);
        if (row.type == FieldType::Indirect) def.setExtra(static_cast<int>(FieldType::Long));
        if (row.type == FieldType::Toggle) def.setChoiceChars("Y N");
        fields.push_back(def);
    }
    std::tie(defs, texts) = Form(fields);
    const int last = static_cast<int>(rows.size());
    // Field k comes from rows[k - 1], so these two numbers depend on the order of the rows: notes
    // are the 14th and the button is the last.
    const int notesField = 14, buttonField = last;
    OpenRecordFile("ALL", texts, defs);
    const int buttonAt = defs[buttonField].recordPos() - 1;
    // A button has no stored value, so its bytes are set by hand here. They must come through
    // StoreField, the write and the read unchanged.
    buffer().replace(buttonAt, 3, "BTN");

    std::vector<std::string> shown(rows.size() + 1);
    for (int k = 1; k <= last; ++k) {
        SCOPED_TRACE(k);
        std::string& value = texts[k].value;
        value = rows[k - 1].text;
        // Values are padded to the field's width as they would stand on the screen; notes have no
        // fixed length and stay as they are.
        if (k != notesField) value.resize(defs[k].width(), ' ');
        int error = 1;
        StoreField(k, texts, defs, error);
        EXPECT_EQ(error, kStored);
        // Taken after StoreField, which may rewrite the text: "$1,234.5" comes back as "
        // $1,234.50", right-aligned in 12 columns.
        shown[k] = value;
    }
    EXPECT_EQ(shown[10], "   $1,234.50");
    EXPECT_EQ(shown[18], "John Smith");
    // Copied before the write, so the expected record does not depend on anything WriteRecord does
    // to the buffer.
    const std::string stored = buffer();
    WriteRecord(1, texts, defs);

    for (int k = 1; k <= last; ++k) {
        if (k == notesField || k == buttonField) continue;
        texts[k].value.assign(defs[k].width(), ' ');
        int error = 1;
        StoreField(k, texts, defs, error);
        EXPECT_EQ(error, kStored) << k;
    }
    // Empty notes take no slot, so the notes file checked below holds the one slot of record 1.
    texts[notesField].value.clear();
    WriteRecord(2, texts, defs);
    platform::files().closeAll();

    const std::string db = Slurp("ALL.DB");
    ASSERT_EQ(db.size(), 2 * stored.size());
    const int notesAt = defs[notesField].recordPos() - 1;
    // The file must equal the buffer as stored except for the four position bytes, which
    // WriteRecord supplies: 1, the first byte of a notes file that was empty.
    EXPECT_EQ(db.substr(0, stored.size()),
              stored.substr(0, notesAt) + Int32Bytes(1) + stored.substr(notesAt + 4));
    EXPECT_EQ(Slurp("ALL.NOT"), Slot(rows[notesField - 1].text));

    // Emptied so that the values compared below can come from nowhere but the files.
    texts.assign(defs.size(), FieldText{});
    OpenRecordFile("ALL", texts, defs);
    ReadRecord(1, texts, defs);
    // ReadRecord fills the buffer and the notes text; this step turns the buffer's bytes back into
    // the text of the other fields, so it has to come second.
    LoadFieldsFromRecord(1, 0, texts, defs);
    for (int k = 1; k < buttonField; ++k) EXPECT_EQ(texts[k].value, shown[k]) << k;
    EXPECT_EQ(buffer().substr(buttonAt, 3), "BTN");

    ReadRecord(2, texts, defs);
    LoadFieldsFromRecord(1, 0, texts, defs);
    EXPECT_EQ(texts[3].value, "      ");
    EXPECT_EQ(texts[5].value, std::string(12, ' '));
    EXPECT_EQ(texts[6].value, kBlankDateText);
    EXPECT_EQ(texts[notesField].value, "");
    // A blank integer is stored as a marker of its own, not as zero, and reads back as spaces.
    EXPECT_EQ(buffer().substr(defs[3].recordPos() - 1, 2), "\x01\x80");
}

TEST_F(RecordFileTest, OnlyTheFirstNotesFieldIsStored) {
    std::tie(defs, texts) = Form({Field(FieldType::Notes, 4), Field(FieldType::Notes, 4)});
    OpenRecordFile("TWO", texts, defs);
    // Gives the second notes field a recognisable position. The write must pass these bytes on
    // like any others, with no slot made for "SECOND".
    RecordBuffer(texts).replace(4, 4, Int32Bytes(77));
    texts[1].value = "FIRST";
    texts[2].value = "SECOND";
    WriteRecord(1, texts, defs);
    EXPECT_EQ(Slurp("TWO.NOT"), Slot("FIRST"));
    EXPECT_EQ(Slurp("TWO.DB"), Int32Bytes(1) + Int32Bytes(77));
    texts[2].value = "untouched";
    ReadRecord(1, texts, defs);
    EXPECT_EQ(texts[1].value, "FIRST");
    EXPECT_EQ(texts[2].value, "untouched");
}

TEST_F(RecordFileTest, RecordNumbersBelowOneAreRefusedBeforeAnythingIsWritten) {
    OpenNotesForm();
    Write(1, "ONE", "TEXT");
    const std::string db = Slurp("NOTED.DB"), notes = Slurp("NOTED.NOT");
    // INT32_MIN is here because taking 1 from it, as an offset calculation would, overflows.
    for (int32_t n : {0, -1, INT32_MIN}) {
        SCOPED_TRACE(n);
        try {
            Write(n, "BAD", "MORE TEXT");
            ADD_FAILURE() << "write accepted";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.code(), platform::kBadRecordNumber);
        }
        try {
            ReadRecord(n, texts, defs);
            ADD_FAILURE() << "read accepted";
        } catch (const platform::RuntimeError& e) {
            EXPECT_EQ(e.code(), platform::kBadRecordNumber);
        }
    }
    EXPECT_EQ(Slurp("NOTED.DB"), db);
    // Notes are written ahead of their record, so the number has to be checked before the notes
    // for this file to stay as it was.
    EXPECT_EQ(Slurp("NOTED.NOT"), notes);
}

TEST_F(RecordFileTest, NotesTooLongForTheLengthWordAreRefused) {
    OpenNotesForm();
    try {
        // One more than a signed 16-bit length can hold; as int16 it would turn negative. 32767,
        // tried below, is the longest text that fits.
        Write(1, "ONE", std::string(32768, 'x'));
        ADD_FAILURE() << "write accepted";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.code(), platform::kStringSpaceCorrupt);
    }
    EXPECT_EQ(fs::file_size("NOTED.NOT"), 0u);
    EXPECT_EQ(fs::file_size("NOTED.DB"), 0u);
    Write(1, "ONE", std::string(32767, 'x'));
    EXPECT_EQ(Notes(1).size(), 32767u);
}

// A record whose notes position names no whole slot reads as a record without notes, and
// writing it gives its notes a new slot at the end.
TEST_F(RecordFileTest, BrokenNotesPositionsReadAsNoNotes) {
    struct Case {
        const char* name;
        std::string notesFile;
        int32_t position;
        std::string expected;
    };
    // Each broken case fails a different bound. In the 4-byte Slot("AB"), position 4 leaves one
    // byte, too few for a length word; a length of 5 has two bytes behind it; FF FF is -1 as a
    // signed word. The literals are split before "AB" because A and B are hex digits and would
    // join the escape, and the explicit size 4 keeps the zero byte.
    const std::vector<Case> cases = {
        {"a good slot after another", Slot("X") + Slot("AB"), 4, "AB"},
        {"beyond the end", Slot("AB"), 10, ""},
        {"far beyond the end", Slot("AB"), INT32_MAX, ""},
        {"on the last byte", Slot("AB"), 4, ""},
        {"length running past the end", std::string("\x05\x00" "AB", 4), 1, ""},
        {"negative length", std::string("\xFF\xFF" "AB", 4), 1, ""},
        {"negative position", Slot("AB"), -5, ""},
        {"empty notes file", "", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::files().closeAll();
        Spit("NOTED.DB", "REC1  " + Int32Bytes(c.position) + "\x01\x80");
        Spit("NOTED.NOT", c.notesFile);
        OpenNotesForm();
        // Left over on purpose: the read must clear the text of a record without notes, not leave
        // the previous one standing.
        texts[kNotes].value = "stale";
        EXPECT_EQ(Notes(1), c.expected);
        EXPECT_EQ(buffer().substr(0, 6), "REC1  ");

        if (!c.expected.empty()) continue;
        Write(1, "REC1", "NEW");
        // The damaged bytes are kept and the new slot goes behind them: at position 5 after 4
        // bytes, at 1 in an empty file.
        EXPECT_EQ(Slurp("NOTED.NOT"), c.notesFile + Slot("NEW"));
        EXPECT_EQ(StoredPosition(1), static_cast<int32_t>(c.notesFile.size()) + 1);
    }
}

TEST_F(RecordFileTest, RecordFilesOfOddLengthCountWholeRecords) {
    // 29 bytes: two whole records of 12 and a tail of 5, which the count leaves out.
    Spit("NOTED.DB", std::string(2 * kRecordLength + 5, 'A'));
    OpenNotesForm();
    EXPECT_EQ(RecordCount(defs), 2);
    // Record 3 is the partial tail: whatever it reads as, a new record overwrites it.
    ReadRecord(3, texts, defs);
    EXPECT_EQ(buffer().size(), static_cast<size_t>(kRecordLength));
    // Record 3 starts at offset 24, over the tail, and brings the file to 36 bytes.
    Write(3, "THREE", "");
    EXPECT_EQ(fs::file_size("NOTED.DB"), 3u * kRecordLength);
    EXPECT_EQ(RecordCount(defs), 3);
    EXPECT_EQ(Notes(3), "");

    // Past the end a record reads as NUL bytes, a record without notes.
    ReadRecord(9, texts, defs);
    EXPECT_EQ(buffer(), std::string(kRecordLength, '\0'));
    EXPECT_EQ(texts[kNotes].value, "");
}

// What a reader sees: every record with its notes position masked out, and its notes text.
using Contents = std::vector<std::pair<std::string, std::string>>;

class FaultTest : public RecordFileTest {
protected:
    // Closes and reopens both files, so it sees what is on disk and not what a failed save left in
    // the tables. It leaves the files closed and the form's tables replaced.
    Contents Read() {
        platform::files().closeAll();
        OpenNotesForm();
        Contents contents;
        for (int32_t n = 1; n <= RecordCount(defs); ++n) {
            // Has to run before buffer() is used, since it is this call that reads record n.
            std::string notes = Notes(n);
            // The position is masked because notes may rightly move to another slot; what counts
            // is the text it leads to.
            contents.emplace_back(buffer().replace(6, 4, 4, '\0'), std::move(notes));
        }
        platform::files().closeAll();
        return contents;
    }
    void Restore(const std::string& db, const std::string& notes) {
        platform::files().closeAll();
        Spit("NOTED.DB", db);
        Spit("NOTED.NOT", notes);
    }
};

// A save is run with the Nth write (or sync) failing, for every N until the save gets through.
// A failure is reported with its code and leaves the files as before; on a disk that keeps
// failing a reader still finds every record as before or as after with the notes that belong to
// it, never a record pointing at notes that are not there.
TEST_F(FaultTest, EveryFailedWriteOrSyncLeavesWholeRecordsAndNotes) {
    struct Scenario {
        const char* name;
        std::vector<std::string> before;
        int32_t write;
        std::string text;
    };
    const std::vector<Scenario> scenarios = {
        {"new record with notes", {"AB"}, 2, "NEW TEXT"},
        {"shrinking notes reuse their slot", {"HELLO WORLD", "X"}, 1, "HI"},
        {"the last slot grows in place", {"X", "AB"}, 2, "ABCDEFGHIJ"},
        {"growing notes move to a new slot", {"AB", "X"}, 1, "ABCDEF"},
        {"notes cleared", {"AB"}, 1, ""},
    };
    struct Fault {
        bool sync;
        platform::faults::Kind kind;
        // A sticky fault goes on failing after the Nth call, so it also hits the writes that would
        // undo the save; otherwise one call fails and the undo can work.
        bool sticky;
        int code;
    };
    using platform::faults::Kind;
    // A short write is expected to be reported as a full disk, like a write refused outright.
    const std::vector<Fault> faults = {
        {false, Kind::DiskFull, false, platform::kDiskFull},
        {false, Kind::IoError, false, platform::kDeviceIoError},
        {false, Kind::ShortWrite, false, platform::kDiskFull},
        {true, Kind::DiskFull, false, platform::kDiskFull},
        {true, Kind::IoError, false, platform::kDeviceIoError},
        {false, Kind::DiskFull, true, platform::kDiskFull},
        {false, Kind::IoError, true, platform::kDeviceIoError},
        {true, Kind::IoError, true, platform::kDeviceIoError},
    };
    for (const Scenario& s : scenarios) {
        platform::faults::Clear();
        Restore("", "");
        OpenNotesForm();
        for (size_t i = 0; i < s.before.size(); ++i)
            Write(static_cast<int32_t>(i + 1), "REC" + std::to_string(i + 1), s.before[i]);
        const std::string db = Slurp("NOTED.DB"), notes = Slurp("NOTED.NOT");
        const Contents before = Read();
        const auto save = [&] {
            OpenNotesForm();
            // An existing record is read before it is changed; a new one has nothing to read.
            if (s.write <= RecordCount(defs)) ReadRecord(s.write, texts, defs);
            Write(s.write, "SAVED", s.text);
        };
        // One save without a fault gives the contents that a completed save must produce.
        save();
        const Contents after = Read();
        ASSERT_NE(before, after);

        for (const Fault& f : faults) {
            int fired = 0;
            // Nobody has to know how many writes a save makes: n rises until a save ends before
            // its nth write or sync, and that save must have succeeded.
            for (int n = 1;; ++n) {
                SCOPED_TRACE(std::string(s.name) + ", " + (f.sync ? "sync " : "write ") +
                             std::to_string(n) + ", kind " +
                             std::to_string(static_cast<int>(f.kind)) + (f.sticky ? ", sticky" : ""));
                ASSERT_LT(n, 20) << "the save never got through";
                // Each attempt starts from the same bytes, whatever the failed one before it left.
                Restore(db, notes);
                if (f.sync) platform::faults::FailSync(n, f.kind, f.sticky);
                else platform::faults::FailWrite(n, f.kind, f.sticky);
                int code = 0;
                try {
                    save();
                } catch (const platform::RuntimeError& e) {
                    code = e.code();
                }
                // Asked before Clear, which takes the fault away so that the reads below run on a
                // working disk.
                const bool hit = platform::faults::Fired();
                platform::faults::Clear();
                if (!hit) {
                    EXPECT_EQ(code, 0);
                    EXPECT_EQ(Read(), after);
                    break;
                }
                ++fired;
                EXPECT_EQ(code, f.code);
                // The first sync of a save with notes is that of the notes file. Up to then the
                // record file must be untouched, or a record could point at notes that have not
                // reached the disk.
                if (f.sync && n == 1 && !s.text.empty()) {
                    EXPECT_EQ(Slurp("NOTED.DB"), db) << "notes flushed before the record is written";
                }
                // A save reported as failed leaves both files as they were, to the byte: no
                // fragment of a new record, and no whole one that saving again would double.
                if (!f.sticky) {
                    EXPECT_EQ(Slurp("NOTED.DB"), db);
                    EXPECT_EQ(Slurp("NOTED.NOT"), notes);
                    continue;
                }
                EXPECT_EQ(Slurp("NOTED.DB").size() % kRecordLength, 0u);
                const Contents seen = Read();
                // A disk that keeps failing can stop the undo, but each record still reads as
                // its old or new self, with its old or new notes.
                ASSERT_TRUE(seen.size() == before.size() || seen.size() == after.size());
                // Name and notes are each compared with both states. A record that exists only
                // after the save, such as record 2 in the first scenario, has just the new state
                // to match.
                for (size_t k = 0; k < seen.size(); ++k) {
                    const bool isOld = k < before.size() && seen[k].first == before[k].first;
                    const bool isNew = k < after.size() && seen[k].first == after[k].first;
                    EXPECT_TRUE(isOld || isNew) << "record " << k + 1;
                    const bool oldNotes = k < before.size() && seen[k].second == before[k].second;
                    const bool newNotes = k < after.size() && seen[k].second == after[k].second;
                    EXPECT_TRUE(oldNotes || newNotes) << "record " << k + 1;
                }
            }
            // Without this a fault that is never reached would let the scenario pass having tested
            // nothing.
            EXPECT_GT(fired, 0) << s.name;
        }
    }
}

// A disk that fills up in the middle of growing the last slot: the old notes stay readable.
TEST_F(FaultTest, AFullDiskWhileASlotGrowsKeepsTheOldNotes) {
    OpenNotesForm();
    Write(1, "ONE", "X");
    Write(2, "TWO", "AB");
    ReadRecord(2, texts, defs);
    // The first write is cut short and those after it fail too, so the old notes must survive
    // without any repair.
    platform::faults::FailWrite(1, platform::faults::Kind::ShortWrite, true);
    try {
        Write(2, "TWO", "0123456789");
        ADD_FAILURE() << "save reported success";
    } catch (const platform::RuntimeError& e) {
        EXPECT_EQ(e.code(), platform::kDiskFull);
    }
    platform::faults::Clear();
    // Six zero bytes: the four masked by Read and the two of the count, which this test never
    // sets.
    const std::string rest(6, '\0');
    EXPECT_EQ(Read(), (Contents{{"ONE   " + rest, "X"}, {"TWO   " + rest, "AB"}}));
}

}  // namespace
}  // namespace forms
