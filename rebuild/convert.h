#pragma once
// Records from one layout to another: fields matched by name, values moved between the numeric
// and text storage forms.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/layouts.h"

namespace rebuild {

// A new date field starts as the empty date, as a form saved with the field left empty stores it.
constexpr int16_t kNewDate = -32767;

// For each target field (0-based) the 1-based number of the first current field of the same
// name, 0 when there is none.
std::vector<int> MapFields(const console::Layout& target, const console::Layout& current);

// The leading number of a text (blanks before it skipped; sign, digits, point, exponent E or D);
// 0 when there is none.
double TextValue(std::string_view text);
// The nearest 16-bit integer, halves to even; out-of-range values stop at the ends.
int16_t RoundToInt16(double value);
// A number as decimal text, with a leading blank when it is not negative.
std::string DecimalText(double value, bool single);

// Turns records of the current layout into records of the target layout. Both layouts must be
// whole (console::ReadLayout).
class RecordConverter {
public:
    RecordConverter(const console::Layout& current, const console::Layout& target);
    size_t oldLength() const { return oldLength_; }
    size_t newLength() const { return template_.size(); }
    // old holds oldLength() bytes, out room for newLength(). Byte 0 of the new record is a blank.
    void convert(const char* old, char* out) const;

private:
    enum class Storage { Int16, Single, Double, NumberText, Text };
    struct Copy {
        size_t from, to, length;
        bool whole;  // the old and the new field are equally long
    };
    struct Conversion {
        Storage from, to;
        size_t oldOffset, oldLength, newOffset, newLength;
    };
    static Storage StorageOf(int type);
    void convertField(const Conversion& c, const char* old, char* out) const;

    size_t oldLength_;
    std::string template_;  // every record starts as this: the new fields' values, blanks elsewhere
    std::vector<Copy> copies_;
    std::vector<Conversion> conversions_;
};

}  // namespace rebuild
