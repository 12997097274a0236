/*
 * Gives typed access to the raw 64-byte definition elements and works out how form blocks lie in
 * the definition table and in the record. The accessors of FieldDef go through one bounds-checked
 * slot function, so a bad offset throws instead of touching other memory. The table functions read
 * the same words through these accessors: a header's field count leads from one stacked block to
 * the next, and the record lengths of fields determine their positions. Blocks must be positioned
 * from the first to the last, since each continues where the one before it ended.
 */
#include "formmodel/form.h"

#include <algorithm>
#include <stdexcept>

#include "formmodel/lebytes.h"

namespace forms {

namespace {

// A code added to FieldType must be listed here too, or EffectiveType will treat it as Text. Code
// 0, the mark of a header, is not a type.
bool IsTypeCode(int code) {
    switch (static_cast<FieldType>(code)) {
        case FieldType::Text: case FieldType::UpperText: case FieldType::Integer:
        case FieldType::Single: case FieldType::Double: case FieldType::Date:
        case FieldType::Phone: case FieldType::SocialSecurity: case FieldType::Zip:
        case FieldType::Money: case FieldType::Indirect: case FieldType::Toggle:
        case FieldType::NumericText: case FieldType::Notes: case FieldType::Long:
        case FieldType::DateDMY: case FieldType::Choice: case FieldType::Capitalised:
        case FieldType::Button:
            return true;
    }
    return false;
}

constexpr int kMaxWord = 32767;

}  // namespace

FieldDef FieldDef::FromBytes(std::string_view raw) {
    FieldDef def;
    std::copy_n(raw.begin(), std::min(raw.size(), kSize), def.bytes.begin());
    return def;
}

std::string FieldDef::toBytes() const { return std::string(bytes.begin(), bytes.end()); }

uint8_t* FieldDef::slot(std::size_t offset, std::size_t size) {
    // The offset is tested first so that kSize - offset cannot wrap around; comparing offset +
    // size instead could overflow.
    if (offset > kSize || size > kSize - offset) throw std::out_of_range("FieldDef offset");
    return bytes.data() + offset;
}

const uint8_t* FieldDef::slot(std::size_t offset, std::size_t size) const {
    return const_cast<FieldDef*>(this)->slot(offset, size);
}

int FieldDef::word(std::size_t offset) const { return GetInt16(slot(offset, 2)); }

void FieldDef::setWord(std::size_t offset, int value) {
    PutInt16(slot(offset, 2), static_cast<int16_t>(value));
}

double FieldDef::real(std::size_t offset) const { return GetDouble(slot(offset, 8)); }

void FieldDef::setReal(std::size_t offset, double v) { PutDouble(slot(offset, 8), v); }

std::string FieldDef::text(std::size_t offset, std::size_t size) const {
    const uint8_t* p = slot(offset, size);
    return std::string(p, p + size);
}

void FieldDef::setText(std::size_t offset, std::size_t size, std::string_view v) {
    uint8_t* p = slot(offset, size);
    for (std::size_t i = 0; i < size; ++i) p[i] = static_cast<uint8_t>(i < v.size() ? v[i] : ' ');
}

int FieldDef::width() const { return std::max(0, rightCol() - leftCol() + 1); }

FieldType EffectiveType(const FieldDef& def) {
    int code = def.fieldType();
    // Only one step is followed: Indirect with extra 3 gives Integer, while an extra of 11 ends as
    // Text, so there can be no endless chain.
    if (code == static_cast<int>(FieldType::Indirect)) code = def.extra();
    if (!IsTypeCode(code) || code == static_cast<int>(FieldType::Indirect)) return FieldType::Text;
    return static_cast<FieldType>(code);
}

int FindChoiceList(const ChoiceTable& choices, int field) {
    for (std::size_t column = 0; column < choices.size(); ++column) {
        if (choices[column].empty()) continue;
        const std::string& list = choices[column][0];
        std::size_t start = 0;
        // The end of the list counts as a last comma; start then moves past the size and the loop
        // ends, also for an empty list.
        while (start <= list.size()) {
            std::size_t comma = list.find(',', start);
            if (comma == std::string::npos) comma = list.size();
            std::string item = list.substr(start, comma - start);
            item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
            // At most five digits are accepted, which keeps stoi from overflowing. In "3, 12" the
            // blank is already gone, so 12 matches. The first column naming the field wins.
            if (!item.empty() && item.find_first_not_of("0123456789") == std::string::npos &&
                item.size() <= 5 && std::stoi(item) == field)
                return static_cast<int>(column);
            start = comma + 1;
        }
    }
    return -1;
}

int LastFieldIndex(const FieldDefTable& defs) {
    const int size = static_cast<int>(defs.size());
    if (size == 0) return 0;
    int header = 0;
    for (;;) {
        // With 3 fields under header 0, last is 3 and element 4 may be the next header; if that
        // counts 2 fields, the result is 6. A count that is negative or runs past the table is cut
        // to fit.
        const int last = std::min(header + std::max(0, defs[header].fieldCount()), size - 1);
        const int next = last + 1;
        // A next block needs room for at least one field after its header.
        if (next + 1 < size && defs[next].word(0) != 0) {
            header = next;
            continue;
        }
        return last;
    }
}

void ComputeRecordPositions(FieldDefTable& defs, int headerIndex) {
    const int size = static_cast<int>(defs.size());
    if (headerIndex < 0 || headerIndex >= size) return;
    const int count = std::clamp(defs[headerIndex].fieldCount(), 0, size - 1 - headerIndex);

    // A stacked block continues after the last field of the blocks before it.
    int pos = 1;
    // Looks back past headers to the nearest field, whose position must already be set. For the
    // block at index 0 the loop does not run and positions start at 1.
    for (int k = headerIndex - 1; k > 0; --k) {
        if (defs[k].isHeader()) continue;
        pos = defs[k].recordPos() + std::max(0, defs[k].recordLen());
        break;
    }
    for (int k = headerIndex + 1; k <= headerIndex + count; ++k) {
        // Without the clamp a position above 32767 would turn negative when stored as a 16-bit
        // word. Lengths 10, 2 and 8 give positions 1, 11 and 13, and a record length of 20.
        pos = std::clamp(pos, 1, kMaxWord);
        defs[k].setRecordPos(pos);
        pos += std::max(0, defs[k].recordLen());
    }
    defs[0].setRecordLength(std::clamp(pos - 1, 0, kMaxWord));
}

}  // namespace forms
