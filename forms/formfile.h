#pragma once
// The byte formats of the form library pair (screen library ".QSL", field library ".QFL"), read
// from any byte source. Every offset and length taken from a file is checked against the file:
// a broken file gives an error or a partial result.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formmodel/form.h"
#include "platform/video.h"

namespace forms {

// Where library bytes come from: an open file, or bytes in memory.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual int64_t size() const = 0;
    // Up to count bytes at a 0-based offset; fewer at the end of the data.
    virtual std::string read(int64_t offset, int64_t count) = 0;
};

class MemorySource : public ByteSource {
public:
    explicit MemorySource(std::string_view bytes) : bytes_(bytes) {}
    explicit MemorySource(std::string&&) = delete;  // the bytes must outlive the source
    int64_t size() const override { return static_cast<int64_t>(bytes_.size()); }
    std::string read(int64_t offset, int64_t count) override;

private:
    std::string_view bytes_;
};

// A library file opened with the console's file calls; reads go through a block buffer.
class LibraryFile : public ByteSource {
public:
    explicit LibraryFile(int handle);
    int64_t size() const override { return size_; }
    std::string read(int64_t offset, int64_t count) override;

private:
    static constexpr int64_t kBlock = 65536;
    int handle_;
    int64_t size_;
    int64_t blockStart_ = -1;
    std::string block_;
};

int16_t ReadInt16(std::string_view bytes, size_t at);  // little-endian; 0 past the end
int32_t ReadInt32(std::string_view bytes, size_t at);
void AppendInt16(std::string& out, int value);
void AppendInt32(std::string& out, int32_t value);

// ---- Screen library ----------------------------------------------------------------------------

constexpr int kScreenPrefixBytes = 7;  // not interpreted
constexpr int kScreenLibraryMark = 26;  // word 1 of every screen library
constexpr int kScreenEntryBytes = 14;
constexpr uint8_t kRunMarker = 7;  // cell character that starts a run: 7, n, char, attr

struct ScreenEntry {
    uint16_t screenStart = 0;  // word index: the block lies at 7 + 2·screenStart
    uint16_t screenBytes = 0;
    uint8_t effect = 0;
    uint8_t screenRows = 25;
    std::array<char, 8> formName{};  // upper case, NUL padded

    int64_t blockOffset() const { return kScreenPrefixBytes + 2 * static_cast<int64_t>(screenStart); }
    // The entry's third word, as ShowFormScreen hands it back: effect low, rows high.
    int16_t optionWord() const { return static_cast<int16_t>(effect | (screenRows << 8)); }
};

// The upper-cased, trimmed name cut to 8 bytes and padded with NULs.
std::array<char, 8> ScreenKey(std::string_view formName);

bool IsScreenLibrary(ByteSource& library);
// 0 found, -1 not a screen library (mark missing), 1 no such form.
int FindScreenEntry(ByteSource& library, const std::array<char, 8>& key, ScreenEntry& entry);
// All entries the directory holds (those lying past the end of the file are left out).
std::vector<ScreenEntry> ReadScreenDirectory(ByteSource& library);

struct ScreenWindow {
    int top = 1, left = 1, bottom = 1, right = 1;  // 1-based, inclusive
    int width() const { return right >= left ? right - left + 1 : 0; }
    int height() const { return bottom >= top ? bottom - top + 1 : 0; }
};

// A screen block: the window and its cells row by row. Cells missing from a short block are
// not there: `cells` may hold fewer than width × height.
struct ScreenImage {
    ScreenWindow window;
    std::vector<platform::Cell> cells;
};
ScreenImage DecodeScreenBlock(std::string_view block);
// Runs of equal cells become 7, n, char, attr; a lone cell whose character is 7 becomes a run.
std::string EncodeScreenBlock(const ScreenImage& image);

// ---- Field library -----------------------------------------------------------------------------

constexpr int kFieldEntryBytes = 12;
constexpr int kElementBytes = 64;  // header and field records
constexpr int kLineBuffer = 194;   // a text line holds at most 193 characters before its CR
constexpr char kHelpMarker = 'H';
constexpr char kFormulaMarker = 'F';  // any marker but "H" means formulas

// The name as the caller wrote it, blank padded or cut to 8 bytes.
std::array<char, 8> FieldKey(std::string_view formName);

// The byte range of one form's block: from `start` (0-based) up to `end`, the 1-based position
// where the block ends (the next block's position, or the file length for the last form).
struct FieldBlock {
    int64_t start = 0;
    int64_t end = 0;
};

// 0 found, 1 no such form.
int FindFieldBlock(ByteSource& library, const std::array<char, 8>& key, FieldBlock& block);

struct FieldDirEntry {
    std::array<char, 8> name{};
    int32_t blockPos = 0;  // 1-based
};
std::vector<FieldDirEntry> ReadFieldDirectory(ByteSource& library);

// What a form block holds. `elements` has the header and the fields read (fewer than N + 1
// when the file ends early); `help` and `formulas` have N texts each, empty where none was read.
struct FormBlock {
    int fieldCount = 0;  // N from the header, negative counts taken as 0
    std::vector<FieldDef> elements;
    std::vector<std::string> help;
    std::vector<std::string> formulas;
};
// Formulas are handed raw; the caller compiles them.
FormBlock ReadFormBlock(ByteSource& library, const FieldBlock& block);
// The field count word of a block, 0 when negative or unreadable.
int ReadFieldCount(ByteSource& library, const FieldBlock& block);

// A text line as the language runtime's line input over a 194-byte buffer reads it: the
// characters before CR, the position moved past CR and the byte after it. False at the end of
// the file or when 194 bytes hold no CR.
bool ReadTextLine(ByteSource& source, int64_t& position, std::string& line);

}  // namespace forms
