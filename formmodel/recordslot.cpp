/*
 * Locates a field's bytes in a record buffer and converts numbers and day numbers to and from
 * them. Encoding and decoding share the blank constants, so what EncodeBlank writes reads back as
 * no value. The codec functions take a bare pointer, so the caller must first see that the slot
 * holds StoredSize bytes.
 */
#include "formmodel/recordslot.h"

#include <algorithm>
#include <bit>

#include "formmodel/lebytes.h"

namespace forms {

int StoredSize(FieldType type) {
    switch (type) {
        case FieldType::Integer: case FieldType::Date: case FieldType::DateDMY: return 2;
        case FieldType::Single: case FieldType::Long: case FieldType::Notes: return 4;
        case FieldType::Double: case FieldType::Money: return 8;
        case FieldType::Phone: return 10;
        case FieldType::SocialSecurity: case FieldType::Zip: return 9;
        case FieldType::Toggle: return 1;
        default: return 0;
    }
}

bool IsNumberType(FieldType type) {
    return type == FieldType::Integer || type == FieldType::Long || type == FieldType::Single ||
           type == FieldType::Double || type == FieldType::Money;
}

bool IsDateType(FieldType type) { return type == FieldType::Date || type == FieldType::DateDMY; }

// Record positions count from 1: position 9 with length 4 in a 10-byte buffer gives offset 8 and
// size 2, so a slot can be shorter than its type needs.
SlotBounds FieldSlot(const FieldDef& def, std::size_t bufferSize, int maxBytes) {
    const int pos = def.recordPos();
    const int len = std::min(def.recordLen(), maxBytes);
    // Refusing a position past the buffer also keeps the unsigned bufferSize - offset below from
    // wrapping.
    if (pos < 1 || len <= 0 || static_cast<std::size_t>(pos) > bufferSize) return {};
    const std::size_t offset = static_cast<std::size_t>(pos - 1);
    return {offset, std::min(static_cast<std::size_t>(len), bufferSize - offset)};
}

std::optional<double> DecodeNumber(FieldType type, const uint8_t* p) {
    switch (type) {
        case FieldType::Integer: {
            const int16_t v = GetInt16(p);
            if (v == kBlankInteger) return std::nullopt;
            return v;
        }
        case FieldType::Date: case FieldType::DateDMY: {
            const int16_t v = GetInt16(p);
            if (v < -32766) return std::nullopt;
            return v;
        }
        case FieldType::Long: {
            const int32_t v = GetInt32(p);
            if (v == kBlankLong) return std::nullopt;
            return v;
        }
        case FieldType::Single: {
            // Compared as bits, so only this exact pattern is blank; neighbouring large negative
            // floats still decode as numbers.
            if (GetLittleEndian(p, 4) == kBlankSingleBits) return std::nullopt;
            return GetSingle(p);
        }
        // Any type not named above reads eight bytes here. A NaN fails the comparison and is
        // returned as a value.
        default: {
            const double v = GetDouble(p);
            if (v <= std::bit_cast<double>(kBlankDoubleBits)) return std::nullopt;
            return v;
        }
    }
}

// The integer casts drop fractions toward zero and are undefined beyond int32_t, hence the
// rounding and range check beforehand. Day number 40000 is stored as 0x9C40 and decodes as -25536.
void EncodeNumber(FieldType type, double value, uint8_t* p) {
    switch (type) {
        case FieldType::Integer: case FieldType::Date: case FieldType::DateDMY:
            // A day number beyond the word keeps its low 16 bits, as a word store does.
            PutInt16(p, static_cast<int16_t>(static_cast<int32_t>(value)));
            break;
        case FieldType::Long: PutInt32(p, static_cast<int32_t>(value)); break;
        case FieldType::Single: PutSingle(p, static_cast<float>(value)); break;
        default: PutDouble(p, value); break;
    }
}

void EncodeBlank(FieldType type, uint8_t* p) {
    switch (type) {
        case FieldType::Integer: PutInt16(p, kBlankInteger); break;
        case FieldType::Date: case FieldType::DateDMY: PutInt16(p, kBlankDate); break;
        case FieldType::Long: PutInt32(p, kBlankLong); break;
        case FieldType::Single: PutLittleEndian(p, 4, kBlankSingleBits); break;
        default: PutLittleEndian(p, 8, kBlankDoubleBits); break;
    }
}

}  // namespace forms
