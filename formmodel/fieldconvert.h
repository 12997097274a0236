#pragma once
// Conversion of each field between its display text and its bytes in the record buffer,
// with the limit checks made when a field is stored.
#include <cstdint>
#include <string>

#include "formmodel/form.h"
#include "formmodel/recordslot.h"

namespace forms {

inline constexpr const char* kBlankDateText = "  -  -19  ";

// Results of StoreField.
constexpr int kStored = 0;
constexpr int kOutOfRange = -1;  // outside the limits, or not a number
constexpr int kInvalidDate = -2;

// Rebuilds the display texts of fields first..last from the record buffer. A first field
// below 1 is taken as 1; a last field of 0 means LastFieldIndex.
void LoadFieldsFromRecord(int firstField, int lastField, FieldTextTable& texts,
                          const FieldDefTable& defs);

// Converts one field's display text into its record bytes and rewrites the text in its
// normal form. error: kStored, kOutOfRange or kInvalidDate; on an error the record buffer
// is unchanged (a date's text is left normalised).
void StoreField(int field, FieldTextTable& texts, const FieldDefTable& defs, int& error);

// The value formatted for the field (decimals, "$$" and currency for Money) in width
// characters.
std::string FormatNumber(double value, const FieldDef& def, int width);

// The shortest decimal text that reads back as the same double, without a leading blank.
std::string ShortestNumber(double value);

// error: 0 and the value, or -1 when the text is not a number or beyond the double range.
// "$", ",", blanks and other characters outside the number are dropped first.
void ParseNumber(const std::string& text, int& error, double& value);

// Two-digit month and day, "-" separators, and a year of two digits made whole with the century
// console::FullYear gives (but "19" or "20" alone is a century without its year and stays);
// the blank date becomes kBlankDateText.
void NormaliseDate(std::string& text);

// A date text with no digit of month, day or year, whatever century it shows.
bool IsBlankDate(const std::string& text);

// The 1-based position of a date text's century digits; the year's own two digits follow them.
constexpr int kCenturyPosition = 7;
// Puts the century that console::FullYear gives the year's two digits into a date text's
// century positions; a text without those two digits stays as it is.
void PutWindowCentury(std::string& text);

// The text a blank masked field shows ("  -  -19  ", "(   )    -    ", "   -  -    ",
// "     -    "); empty for types without a mask.
std::string BlankMaskText(FieldType type);

// The edit mask of a masked type, width characters long: kMaskTyped where the user types,
// kMaskFixed at a separator; empty for types without a mask.
constexpr char kMaskTyped = 19;
constexpr char kMaskFixed = 29;
std::string EditMask(FieldType type, int width);

// Puts the separators of a masked type into a text already at its display width (and "19"
// into a date whose century positions are blank).
void PutMaskSeparators(FieldType type, std::string& text);

}  // namespace forms
