#include "forms/taly15io.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "formmodel/lebytes.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace forms {
namespace {

constexpr int64_t kMaxNotesLength = std::numeric_limits<int16_t>::max();
constexpr int64_t kMaxNotesPosition = std::numeric_limits<int32_t>::max();

// 0-based offset of the Notes field's 4-byte position in the record buffer; -1 when the form
// places it outside the buffer, so that there is nothing to read or store.
int64_t PositionOffset(const FieldDef& def, const std::string& buffer) {
    const int64_t offset = def.recordPos() - 1;
    return offset >= 0 && offset + 4 <= static_cast<int64_t>(buffer.size()) ? offset : -1;
}

int32_t PositionAt(const std::string& buffer, int64_t offset) {
    return GetInt32(reinterpret_cast<const uint8_t*>(buffer.data()) + offset);
}

// The text length of the slot at p, or -1 when p does not start a whole slot of the file.
int64_t SlotLength(int notesFile, int64_t p, int64_t notesLength) {
    if (p < 1 || p + 1 > notesLength) return -1;
    std::string word(2, '\0');
    platform::files().getBytes(notesFile, p, word);
    const int64_t length = GetInt16(reinterpret_cast<const uint8_t*>(word.data()));
    return length >= 0 && p + 1 + length <= notesLength ? length : -1;
}

// The record buffer sized to the bound file's record length, as a file's record buffer is.
std::string& BoundBuffer(FieldTextTable& texts, const FieldDefTable& defs) {
    std::string& buffer = RecordBuffer(texts);
    buffer.resize(static_cast<size_t>(platform::files().recordLength(defs.at(0).dataFile())), '\0');
    return buffer;
}

void CheckRecordNumber(int32_t recordNumber) {
    if (recordNumber <= 0) throw platform::RuntimeError(platform::kBadRecordNumber);
}

void Open(std::string_view baseName, std::string_view extension, FieldTextTable& texts,
          FieldDefTable& defs) {
    auto& files = platform::files();
    FieldDef& header = defs.at(0);
    const int data = files.freeFile();
    files.open(data, std::string(baseName) + std::string(extension), platform::FileMode::Random,
               header.recordLength());
    header.setDataFile(data);
    BoundBuffer(texts, defs);
    if (FirstNotesField(defs) == 0) return;
    const int notes = files.freeFile();
    files.open(notes, std::string(baseName) + ".NOT", platform::FileMode::Binary);
    header.setNotesFile(notes);
}

// Where the text goes: the record's own slot when that is long enough or ends the file (it
// then grows in place), otherwise a new slot at the end.
int64_t ChooseSlot(int notesFile, int64_t oldPosition, int64_t textLength, int64_t notesLength) {
    const int64_t oldLength = SlotLength(notesFile, oldPosition, notesLength);
    if (oldLength >= 0 && (oldLength >= textLength || oldPosition + 1 + oldLength == notesLength))
        return oldPosition;
    return notesLength + 1;
}

// Puts the notes text of a record whose stored position was oldPosition (0 for a new record)
// into the change-set, and returns the position the record must hold (0: no notes).
int32_t PutNotes(ChangeSet& save, int notesFile, int64_t oldPosition, const std::string& text) {
    if (text.empty()) return 0;
    // The length word cannot describe more; the runtime's strings never held more either.
    if (static_cast<int64_t>(text.size()) > kMaxNotesLength)
        throw platform::RuntimeError(platform::kStringSpaceCorrupt, "notes text too long");
    const int64_t notesLength = platform::files().length(notesFile);
    const auto textLength = static_cast<int64_t>(text.size());
    const int64_t p = ChooseSlot(notesFile, oldPosition, textLength, notesLength);
    if (p + 1 + textLength > kMaxNotesPosition)
        throw platform::RuntimeError(platform::kDiskFull, "notes file full");
    std::string slot(2, '\0');
    PutInt16(reinterpret_cast<uint8_t*>(slot.data()), static_cast<int16_t>(textLength));
    slot += text;
    save.putBytes(notesFile, p, std::move(slot));
    return static_cast<int32_t>(p);
}

}  // namespace

int FirstNotesField(const FieldDefTable& defs) {
    const int last = std::min<int>(defs.at(0).fieldCount(), static_cast<int>(defs.size()) - 1);
    for (int k = 1; k <= last; ++k)
        if (!defs[k].isHeader() && EffectiveType(defs[k]) == FieldType::Notes) return k;
    return 0;
}

void OpenRecordFile(std::string_view baseName, FieldTextTable& texts, FieldDefTable& defs) {
    Open(baseName, ".DB", texts, defs);
}

void OpenRecordFileDbf(std::string_view baseName, FieldTextTable& texts, FieldDefTable& defs) {
    Open(baseName, ".DBF", texts, defs);
}

int32_t RecordCount(const FieldDefTable& defs) {
    auto& files = platform::files();
    const int data = defs.at(0).dataFile();
    const int64_t length = files.recordLength(data);
    if (length <= 0) return 0;
    return static_cast<int32_t>(
        std::min<int64_t>(files.length(data) / length, std::numeric_limits<int32_t>::max()));
}

void ReadRecord(int32_t recordNumber, FieldTextTable& texts, FieldDefTable& defs) {
    CheckRecordNumber(recordNumber);
    auto& files = platform::files();
    std::string& buffer = BoundBuffer(texts, defs);
    files.getRecord(defs[0].dataFile(), recordNumber, buffer);
    NoteBroughtUp(defs[0].dataFile(), recordNumber, buffer);
    const int field = FirstNotesField(defs);
    if (field == 0) return;
    std::string& notes = texts.at(field).value;
    notes.clear();
    const int64_t offset = PositionOffset(defs[field], buffer);
    if (offset < 0) return;
    const int64_t p = PositionAt(buffer, offset);
    if (p == 0) return;
    const int notesFile = defs[0].notesFile();
    const int64_t length = SlotLength(notesFile, p, files.length(notesFile));
    if (length <= 0) return;
    notes.resize(static_cast<size_t>(length));
    files.getBytes(notesFile, p + 2, notes);
}

void PutRecord(ChangeSet& save, int32_t recordNumber, FieldTextTable& texts, FieldDefTable& defs) {
    CheckRecordNumber(recordNumber);
    std::string& buffer = BoundBuffer(texts, defs);
    const int data = defs[0].dataFile();
    const int field = FirstNotesField(defs);
    const int64_t offset = field != 0 ? PositionOffset(defs[field], buffer) : -1;
    if (offset >= 0) {
        // The record as it stands on disk holds the notes slot to reuse: the buffer may hold
        // another record's position.
        int64_t oldPosition = 0;
        if (recordNumber <= RecordCount(defs)) {
            std::string old;
            platform::files().getRecord(data, recordNumber, old);
            oldPosition = PositionAt(old, offset);
        }
        const int32_t p = PutNotes(save, defs[0].notesFile(), oldPosition, texts.at(field).value);
        PutInt32(reinterpret_cast<uint8_t*>(buffer.data()) + offset, p);
    }
    save.putRecord(data, recordNumber, buffer);
}

void WriteRecord(int32_t recordNumber, FieldTextTable& texts, FieldDefTable& defs) {
    ChangeSet save;
    PutRecord(save, recordNumber, texts, defs);
    save.commit();
}

}  // namespace forms
