#include "forms/formfile.h"

#include <algorithm>

#include "console/video.h"

namespace forms {

std::string MemorySource::read(int64_t offset, int64_t count) {
    const int64_t size = this->size();
    // Comparing count with size - offset, not offset + count with size, cannot overflow for a huge
    // count. With 10 bytes, offset 8 and count 5 the result is 2 bytes.
    if (offset < 0 || offset >= size || count <= 0) return {};
    return std::string(bytes_.substr(static_cast<size_t>(offset), static_cast<size_t>(std::min(count, size - offset))));
}

int16_t ReadInt16(std::string_view bytes, size_t at) {
    // A missing word reads as 0, and callers build on that: a field count past the end of the file
    // means no fields.
    if (at + 2 > bytes.size()) return 0;
    // Without the unsigned casts a byte above 127 would be sign extended and spoil the other half.
    // Bytes 2C 01 give 300.
    return static_cast<int16_t>(static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8));
}

int32_t ReadInt32(std::string_view bytes, size_t at) {
    if (at + 4 > bytes.size()) return 0;
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<uint8_t>(bytes[at + i]);
    return static_cast<int32_t>(value);
}

// Only the low 16 bits survive: -1 becomes FF FF, and 70000 is stored as 4464.
void AppendInt16(std::string& out, int value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>((value >> 8) & 0xFF);
}

void AppendInt32(std::string& out, int32_t value) {
    const auto bits = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) out += static_cast<char>((bits >> (8 * i)) & 0xFF);
}

// ---- Screen library ----------------------------------------------------------------------------

std::array<char, 8> ScreenKey(std::string_view formName) {
    // NULs are trimmed like blanks, so a NUL padded directory name gives its own key back.
    const auto isPad = [](char c) { return c == ' ' || c == '\0'; };
    while (!formName.empty() && isPad(formName.front())) formName.remove_prefix(1);
    while (!formName.empty() && isPad(formName.back())) formName.remove_suffix(1);
    std::array<char, 8> key{};
    for (size_t i = 0; i < key.size() && i < formName.size(); ++i) {
        const char c = formName[i];
        key[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    return key;
}

namespace {

// Entries 1..F; F and the mark come from the words at positions 7 and 9.
bool ReadScreenHeader(ByteSource& library, int& formCount) {
    const std::string head = library.read(kScreenPrefixBytes, 4);
    if (head.size() < 4 || ReadInt16(head, 2) != kScreenLibraryMark) return false;
    // A negative count passes here; ReadScreenEntries turns it into an empty directory.
    formCount = ReadInt16(head, 0);
    return true;
}

// Needs a full entry of 14 bytes, since bytes 4 to 13 are taken without a length check.
// ReadScreenEntries ensures this by cutting off a partial last entry.
ScreenEntry ParseScreenEntry(std::string_view bytes) {
    ScreenEntry entry;
    // The unsigned cast keeps word indexes above 32767 positive: FF FF is 65535, which puts the
    // block at 7 + 131070 = 131077.
    entry.screenStart = static_cast<uint16_t>(ReadInt16(bytes, 0));
    entry.screenBytes = static_cast<uint16_t>(ReadInt16(bytes, 2));
    entry.effect = static_cast<uint8_t>(bytes[4]);
    entry.screenRows = static_cast<uint8_t>(bytes[5]);
    std::copy_n(bytes.begin() + 6, 8, entry.formName.begin());
    return entry;
}

// The directory as far as the file holds it, read in one piece.
std::string ReadScreenEntries(ByteSource& library, int formCount) {
    if (formCount <= 0) return {};
    // The header occupies the slot of an entry 0, so entry 1 starts at 7 + 14 = 21.
    const int64_t first = kScreenPrefixBytes + kScreenEntryBytes;
    const std::string bytes = library.read(first, int64_t{formCount} * kScreenEntryBytes);
    // If three entries are asked for and only 40 bytes are there, 28 remain: two whole entries.
    return bytes.substr(0, bytes.size() - bytes.size() % kScreenEntryBytes);
}

}  // namespace

bool IsScreenLibrary(ByteSource& library) {
    int formCount = 0;
    return ReadScreenHeader(library, formCount);
}

int FindScreenEntry(ByteSource& library, const std::array<char, 8>& key, ScreenEntry& entry) {
    int formCount = 0;
    if (!ReadScreenHeader(library, formCount)) return -1;
    const std::string entries = ReadScreenEntries(library, formCount);
    for (size_t at = 0; at < entries.size(); at += kScreenEntryBytes) {
        // A byte for byte match against the name at offset 6, so the key must be NUL padded as
        // ScreenKey makes it. The first of two equal names wins, and entry stays untouched when
        // nothing matches.
        if (std::equal(key.begin(), key.end(), entries.begin() + static_cast<std::ptrdiff_t>(at) + 6)) {
            entry = ParseScreenEntry(std::string_view(entries).substr(at, kScreenEntryBytes));
            return 0;
        }
    }
    return 1;
}

std::vector<ScreenEntry> ReadScreenDirectory(ByteSource& library) {
    std::vector<ScreenEntry> result;
    int formCount = 0;
    // A missing mark and a library without forms both give an empty list; IsScreenLibrary tells
    // them apart.
    if (!ReadScreenHeader(library, formCount)) return result;
    const std::string entries = ReadScreenEntries(library, formCount);
    for (size_t at = 0; at < entries.size(); at += kScreenEntryBytes)
        result.push_back(ParseScreenEntry(std::string_view(entries).substr(at, kScreenEntryBytes)));
    return result;
}

ScreenImage DecodeScreenBlock(std::string_view block) {
    ScreenImage image;
    // Too short for the four corner bytes: the window 1, 1, 0, 0 has width and height 0.
    if (block.size() < 4) {
        image.window = {1, 1, 0, 0};
        return image;
    }
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(block[i]); };
    image.window = {byte(0), byte(1), byte(2), byte(3)};
    image.cells = console::ExpandScreenImage(block);
    return image;
}

std::string EncodeScreenBlock(const ScreenImage& image) {
    std::string out;
    for (const int corner : {image.window.top, image.window.left, image.window.bottom, image.window.right})
        out += static_cast<char>(corner);
    const auto& cells = image.cells;
    for (size_t i = 0; i < cells.size();) {
        // A run stops at 256 cells because its length is stored less one in a single byte.
        size_t run = 1;
        while (i + run < cells.size() && cells[i + run] == cells[i] && run < 256) ++run;
        const char character = static_cast<char>(platform::CellChar(cells[i]));
        const char attribute = static_cast<char>(platform::CellAttr(cells[i]));
        // A run costs four bytes and a plain cell two, so packing gains from three cells on: six
        // bytes become four. A cell with character 7 must go out as a run even when alone, as 7,
        // 0, 7, attr, or a reader would take it for a run marker.
        if (run >= 3 || platform::CellChar(cells[i]) == kRunMarker) {
            out += static_cast<char>(kRunMarker);
            out += static_cast<char>(run - 1);
            out += character;
            out += attribute;
        } else {
            for (size_t k = 0; k < run; ++k) {
                out += character;
                out += attribute;
            }
        }
        i += run;
    }
    return out;
}

// ---- Field library -----------------------------------------------------------------------------

std::array<char, 8> FieldKey(std::string_view formName) {
    // Unlike ScreenKey this keeps case and leading blanks, so "taly" and "TALY" are different
    // keys.
    std::array<char, 8> key;
    key.fill(' ');
    std::copy_n(formName.begin(), std::min(formName.size(), key.size()), key.begin());
    return key;
}

namespace {

FieldDirEntry ParseFieldEntry(std::string_view bytes) {
    FieldDirEntry entry;
    std::copy_n(bytes.begin(), 8, entry.name.begin());
    entry.blockPos = ReadInt32(bytes, 8);
    return entry;
}

// Entry 1 tells how many entries there are: its block follows the directory.
std::string ReadFieldEntries(ByteSource& library) {
    const std::string first = library.read(0, kFieldEntryBytes);
    if (first.size() < kFieldEntryBytes) return {};
    // The first block's 1-based position is one more than the directory's size, and the division
    // drops that one: 37 / 12 gives 3 entries. A zero or negative position still counts as one
    // entry.
    const int64_t count = std::max<int64_t>(1, ReadInt32(first, 8) / kFieldEntryBytes);
    // Caps the count at what the file could hold, so a broken position does not cause a huge read.
    const int64_t room = library.size() / kFieldEntryBytes;
    const std::string bytes = library.read(0, std::min(count, room) * kFieldEntryBytes);
    return bytes.substr(0, bytes.size() - bytes.size() % kFieldEntryBytes);
}

}  // namespace

std::vector<FieldDirEntry> ReadFieldDirectory(ByteSource& library) {
    std::vector<FieldDirEntry> result;
    const std::string entries = ReadFieldEntries(library);
    for (size_t at = 0; at < entries.size(); at += kFieldEntryBytes)
        result.push_back(ParseFieldEntry(std::string_view(entries).substr(at, kFieldEntryBytes)));
    return result;
}

int FindFieldBlock(ByteSource& library, const std::array<char, 8>& key, FieldBlock& block) {
    const std::string entries = ReadFieldEntries(library);
    for (size_t at = 0; at < entries.size(); at += kFieldEntryBytes) {
        if (!std::equal(key.begin(), key.end(), entries.begin() + static_cast<std::ptrdiff_t>(at))) continue;
        // The start becomes 0-based while the end stays 1-based. Neighbouring positions 37 and 301
        // give start 36 and end 301. This relies on blocks lying in the file in directory order.
        block.start = int64_t{ReadInt32(entries, at + 8)} - 1;
        const size_t next = at + kFieldEntryBytes;
        block.end = next < entries.size() ? ReadInt32(entries, next + 8) : library.size();
        return 0;
    }
    return 1;
}

int ReadFieldCount(ByteSource& library, const FieldBlock& block) {
    const std::string word = library.read(block.start, 2);
    return std::max<int>(0, ReadInt16(word, 0));
}

bool ReadTextLine(ByteSource& source, int64_t& position, std::string& line) {
    std::string bytes = source.read(position, kLineBuffer);
    if (bytes.empty()) return false;
    const size_t cr = bytes.find('\r');
    if (cr != std::string::npos) {
        bytes.resize(cr);
        // Skips the CR and one more byte without looking at it. "AB", CR, LF at position 100 moves
        // the position to 104.
        position += static_cast<int64_t>(cr) + 2;
    } else if (bytes.size() < static_cast<size_t>(kLineBuffer)) {
        // The last line may lack a CR; taking the rest moves the position to the end, so the next
        // call returns false.
        position += static_cast<int64_t>(bytes.size());
    } else {
        return false;
    }
    if (!bytes.empty() && bytes.back() == '\x1A') bytes.pop_back();
    line = std::move(bytes);
    return true;
}

FormBlock ReadFormBlock(ByteSource& library, const FieldBlock& block) {
    FormBlock form;
    form.fieldCount = ReadFieldCount(library, block);
    const int64_t recordBytes = int64_t{form.fieldCount + 1} * kElementBytes;
    const std::string records = library.read(block.start, recordBytes);
    for (size_t at = 0; at < records.size(); at += kElementBytes) {
        form.elements.push_back(FieldDef::FromBytes(std::string_view(records).substr(at, kElementBytes)));
    }
    form.help.resize(static_cast<size_t>(form.fieldCount));
    form.formulas.resize(static_cast<size_t>(form.fieldCount));

    // Computed from the field count, not from the bytes received, so in a file cut inside the
    // records the marker read fails and the texts stay empty.
    int64_t position = block.start + recordBytes;  // 0-based; the 1-based position is one more
    const auto readMarker = [&](char& marker) {
        const std::string byte = library.read(position, 1);
        if (byte.empty()) return false;
        marker = byte[0];
        ++position;
        return true;
    };
    char marker = 0;
    if (!readMarker(marker)) return form;
    // Each pass reads one section of N lines whose marker is already consumed. A repeated marker
    // overwrites the earlier texts. With N = 0 a pass still eats one marker byte, so the loop
    // ends.
    while (position + 1 < block.end) {
        auto& column = marker == kHelpMarker ? form.help : form.formulas;
        for (auto& text : column)
            if (!ReadTextLine(library, position, text)) return form;
        // After the last section this may take the first byte of the next block; the loop
        // condition then stops before it is used.
        if (!readMarker(marker)) return form;
    }
    return form;
}

}  // namespace forms
