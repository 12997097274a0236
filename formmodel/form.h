#pragma once
// The in-memory form every screen shares: field definitions, field texts with the record
// buffer, the edit state handed to the edit loop, and choice lists.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

// Type codes of the fieldType word. Codes 12, 13, 15, 20 and 21 are unused.
enum class FieldType : int16_t {
    Text = 1,
    UpperText = 2,
    Integer = 3,
    Single = 4,
    Double = 5,
    Date = 6,
    Phone = 7,
    SocialSecurity = 8,
    Zip = 9,
    Money = 10,
    Indirect = 11,
    Toggle = 14,
    NumericText = 16,
    Notes = 17,
    Long = 18,
    DateDMY = 19,
    Choice = 22,
    Capitalised = 23,
    Button = 24,
};

// One 64-byte element of the field definition table. It is either a field or, when its
// fieldType word is 0, the header of a form block (FormHeader). The raw bytes are kept so
// that bytes the engine does not interpret travel unchanged. Words are little-endian int16;
// setters store the low 16 bits. Text setters pad with blanks or cut to the slot's size.
struct FieldDef {
    static constexpr std::size_t kSize = 64;
    std::array<uint8_t, kSize> bytes{};

    // Copies up to 64 bytes; missing bytes become 0.
    static FieldDef FromBytes(std::string_view raw);
    std::string toBytes() const;

    int word(std::size_t offset) const;
    void setWord(std::size_t offset, int value);

    // Field words.
    int recordPos() const { return word(0); }
    void setRecordPos(int v) { setWord(0, v); }
    int row() const { return word(2); }
    void setRow(int v) { setWord(2, v); }
    int leftCol() const { return word(4); }
    void setLeftCol(int v) { setWord(4, v); }
    int rightCol() const { return word(6); }
    void setRightCol(int v) { setWord(6, v); }
    int recordLen() const { return word(8); }
    void setRecordLen(int v) { setWord(8, v); }
    // Raw type code; see EffectiveType for the type that governs behaviour.
    int fieldType() const { return word(10); }
    void setFieldType(int v) { setWord(10, v); }
    void setFieldType(FieldType t) { setWord(10, static_cast<int>(t)); }
    std::string choiceChars() const { return text(12, 8); }
    void setChoiceChars(std::string_view v) { setText(12, 8, v); }
    std::string name() const { return text(24, 8); }
    void setName(std::string_view v) { setText(24, 8, v); }
    int decimals() const { return word(32); }
    void setDecimals(int v) { setWord(32, v); }
    int protect() const { return word(36); }
    void setProtect(int v) { setWord(36, v); }
    int extra() const { return word(38); }
    void setExtra(int v) { setWord(38, v); }
    double lowLimit() const { return real(40); }
    void setLowLimit(double v) { setReal(40, v); }
    double highLimit() const { return real(48); }
    void setHighLimit(double v) { setReal(48, v); }
    std::string currency() const { return text(56, 8); }
    void setCurrency(std::string_view v) { setText(56, 8, v); }

    // Display width: rightCol - leftCol + 1, never below 0.
    int width() const;

    // Header words (FormHeader).
    bool isHeader() const { return word(10) == 0; }
    int fieldCount() const { return word(0); }
    void setFieldCount(int v) { setWord(0, v); }
    // Held in element 0 of the table only.
    int recordLength() const { return word(2); }
    void setRecordLength(int v) { setWord(2, v); }
    int dataFile() const { return word(34); }
    void setDataFile(int v) { setWord(34, v); }
    int notesFile() const { return word(38); }
    void setNotesFile(int v) { setWord(38, v); }

private:
    // Throws std::out_of_range for a slot that does not lie inside the 64 bytes.
    uint8_t* slot(std::size_t offset, std::size_t size);
    const uint8_t* slot(std::size_t offset, std::size_t size) const;
    double real(std::size_t offset) const;
    void setReal(std::size_t offset, double v);
    std::string text(std::size_t offset, std::size_t size) const;
    void setText(std::size_t offset, std::size_t size, std::string_view v);
};
static_assert(sizeof(FieldDef) == FieldDef::kSize);

using FormHeader = FieldDef;

// Elements indexed from 0; the first element of every form block is its header.
using FieldDefTable = std::vector<FieldDef>;

// The type whose rules apply: fieldType, or extra for Indirect. A code outside the type
// table (and an Indirect naming Indirect or an unknown code) behaves as Text.
FieldType EffectiveType(const FieldDef& def);

// One row per element of the field definition table.
struct FieldText {
    std::string value;    // display text (whole notes text for Notes); row 0: the record buffer
    std::string help;     // empty: no help
    std::string formula;  // compiled formula; empty: not calculated
};
using FieldTextTable = std::vector<FieldText>;

// Row 0, column 0: one record exactly as stored on disk. The table must have row 0.
inline std::string& RecordBuffer(FieldTextTable& texts) { return texts.at(0).value; }
inline const std::string& RecordBuffer(const FieldTextTable& texts) { return texts.at(0).value; }

// The twelve words a screen keeps per form and passes to every edit loop call.
struct FormEditState {
    int16_t base = 0;         // header index of the block being edited
    int16_t current = 0;      // field with the cursor
    int16_t previous = 0;     // field that had the cursor before this call's key
    int16_t fieldEdited = 0;  // -1: text of previous changed, not yet stored
    int16_t key = 0;          // 0 none, 1..255 character, negative: extended scan code
    int16_t cursorPos = 0;    // 1-based within the current field's text
    int16_t insertMode = 0;   // -1 insert, 0 overwrite
    int16_t mouseDown = 0;
    int16_t mouseRow = 0;
    int16_t mouseCol = 0;
    int16_t choiceOpen = 0;   // -1 while a choice list is open
    int16_t recordDirty = 0;  // -1 once a field was stored since the screen cleared it
};
static_assert(sizeof(FormEditState) == 24);

// Columns of choice lists: [column][row]. Row 0 of a column is the comma-separated list of
// field numbers that use it; rows 1.. are the choices, an empty text ends the list.
using ChoiceTable = std::vector<std::vector<std::string>>;

// Column of the choice list that names the field, -1 when none does.
int FindChoiceList(const ChoiceTable& choices, int field);

// Index of the last field of the last stacked form block (0 when the table has no fields).
int LastFieldIndex(const FieldDefTable& defs);

// After a block with its header at headerIndex was loaded: gives its fields consecutive
// record positions (continuing after element headerIndex-1 for a stacked block) and sets
// element 0's recordLength to the end of the block's last field.
void ComputeRecordPositions(FieldDefTable& defs, int headerIndex);

}  // namespace forms
