#pragma once
// String and number helpers. Texts are CP437 byte strings; positions are 1-based.
#include <span>
#include <string>
#include <string_view>

namespace console {

int FirstCharCode(const std::string& text);  // -1 for an empty string
int StringLength(const std::string& text);
int LeadingBlankCount(const std::string& text);  // blanks and NULs
int IsBlank(const std::string& text);            // -1 when empty or only blanks and NULs
std::string TrimBlanks(const std::string& text);
// A text of a data file as it may go to a terminal or a printer: bytes below 32 and 127 as "?",
// NUL as a blank, trailing blanks cut.
std::string Printable(std::string_view bytes);
std::string RightTrimBlanks(const std::string& text);
// In place: removes every blank outside double quotes; returns the shortened text.
std::string RemoveBlanks(std::string& text);
// Non-overlapping, left to right; "?" in the pattern matches any character.
int CountMatches(const std::string& text, const std::string& pattern);
// Last occurrence beginning at or before start (-1 = anywhere); 0 when none.
int FindLast(int start, const std::string& text, const std::string& pattern);
// Position of the ")" that brings the bracket depth back to 0; 0 when none does.
int MatchingParen(const std::string& text);
void CapitalizeWords(std::string& text);  // a..z at the start or after a blank
// Counts up by one like an odometer over digits and letters; other characters are skipped.
void IncrementCode(std::string& text);
int Max(int a, int b);
int Min(int a, int b);
int Clamp(int value, int low, int high);
// 1-based index of the last non-empty string of the table; 0 when all are empty.
int LastNonEmpty(std::span<const std::string> strings);
// With table[0] the first string: shifts table[0..count-1] down one place, moves table[count]
// to table[0], then exchanges table[0] with spare.
void InsertSlot(std::span<std::string> table, std::string& spare, int count);
// Moves table[0] to table[count], shifting table[1..count] up one place.
void DeleteSlot(std::span<std::string> table, int count);
double Factorial(int n);  // 0 for n outside 0..170
// The number text (blanks, sign, digits, point, exponent D or E) formatted by a picture of
// "+", "$$", "**", "**$", "#", ",", "." into a text exactly as long as the picture.
std::string FormatPicture(const std::string& picture, const std::string& number);

// The start column that centres a text of this length on column 40 of a line, on the screen or
// the printer: 40 - length / 2, the half rounded to the even neighbour.
int CentredColumn(int length);

}  // namespace console
