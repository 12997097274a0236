#pragma once
// The record-slot codec: how many bytes a field of each type takes in a record, where a field's
// bytes lie in the record buffer, and numbers and dates in their stored form with the blank
// value of each type. What to do with a value a type cannot hold is the caller's choice.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "formmodel/form.h"

namespace forms {

// Stored values of a blank numeric or date field.
constexpr int16_t kBlankInteger = -32767;
constexpr int32_t kBlankLong = -2147483647;
constexpr uint32_t kBlankSingleBits = 0xFF7FFFFDu;           // bytes FD FF 7F FF
constexpr uint64_t kBlankDoubleBits = 0xFFEFFFFFFFFFFFE2ull;  // bytes E2 FF FF FF FF FF EF FF
constexpr int16_t kBlankDate = -32767;

// Bytes a field of the type takes in a record; 0 where the field's width decides (texts) and
// for buttons, which store nothing.
int StoredSize(FieldType type);

// Integer, Long, Single, Double, Money.
bool IsNumberType(FieldType type);
// Date and DateDMY, stored as a day number in an Integer.
bool IsDateType(FieldType type);

// Where a field's bytes lie in a record buffer of bufferSize bytes: its recordLen bytes from
// recordPos, at most maxBytes of them, cut at the buffer's end; empty when it lies outside.
struct SlotBounds {
    std::size_t offset = 0;
    std::size_t size = 0;
};
SlotBounds FieldSlot(const FieldDef& def, std::size_t bufferSize, int maxBytes = INT_MAX);

// The number or day number in the StoredSize(type) bytes at p; nothing for the type's blank
// value (for dates any day number below -32766, for Double and Money any value at or below
// the blank one).
std::optional<double> DecodeNumber(FieldType type, const uint8_t* p);
// Writes a value the type holds (the caller has rounded it and checked its range).
void EncodeNumber(FieldType type, double value, uint8_t* p);
void EncodeBlank(FieldType type, uint8_t* p);

}  // namespace forms
