/*
 * Moves fixed-length records from one layout to another, converting values where a field's storage
 * form has changed. The RecordConverter constructor does the work that depends only on the
 * layouts: it pairs fields by name, puts the starting values of new fields into a template, and
 * sorts the others into byte copies and conversions. For a record, convert then lays down the
 * template, runs the copies and runs the conversions. A converted value passes through a double,
 * with TextValue, RoundToInt16 and DecimalText at the text and integer ends. convert changes no
 * member, so one converter serves a whole file.
 */
#include "rebuild/convert.h"

#include <algorithm>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>

namespace rebuild {
namespace {

constexpr size_t kStoredBytes[] = {2, 4, 8};  // Int16, Single, Double

template <typename T>
T Stored(const char* field, size_t length) {
    // Zeroed first, so that a field shorter than the type leaves no undefined bytes: a single byte
    // 05 read as a 16-bit integer is 5 on a little-endian machine. memcpy is used because a field
    // may start at an odd address.
    unsigned char bytes[sizeof(T)] = {};
    std::memcpy(bytes, field, std::min(length, sizeof(T)));
    T value;
    std::memcpy(&value, bytes, sizeof(T));
    return value;
}

}  // namespace

// Target fields A, B, C against current fields C, A give 2, 0, 1.
std::vector<int> MapFields(const console::Layout& target, const console::Layout& current) {
    std::vector<int> map(target.fields.size(), 0);
    for (size_t i = 0; i < target.fields.size(); ++i)
        for (size_t k = 0; k < current.fields.size(); ++k)
            if (current.fields[k].name == target.fields[i].name) {
                map[i] = static_cast<int>(k + 1);
                break;
            }
    return map;
}

// Scans by hand because from_chars takes neither a leading plus nor a D exponent. What follows the
// number is ignored: " -12.5D2x" gives -1250, and "1,234" gives 1.
double TextValue(std::string_view text) {
    const auto digit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\0')) ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+')) negative = text[at++] == '-';
    // Digits and point, then an exponent only when digits follow its letter and sign.
    const size_t start = at;
    bool digits = false, point = false;
    for (; digit(at) || (at < text.size() && text[at] == '.' && !point); ++at) {
        if (text[at] == '.') point = true;
        else digits = true;
    }
    // A lone sign or point stops here, so from_chars below has at least one digit to read.
    if (!digits) return 0;
    size_t letter = std::string_view::npos;
    if (at < text.size() && (text[at] == 'E' || text[at] == 'e' || text[at] == 'D' || text[at] == 'd')) {
        size_t e = at + 1;
        if (e < text.size() && (text[e] == '-' || text[e] == '+')) ++e;
        if (digit(e)) {
            // The position moves past the letter only now, so "12E" and "12E+" both read as 12.
            letter = at;
            for (at = e; digit(at);) ++at;
        }
    }
    std::string number(text.substr(start, at - start));  // short texts stay in the string itself
    if (letter != std::string_view::npos) number[letter - start] = 'e';
    double value = 0;
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    // from_chars leaves value untouched when the number is out of range, so the sign after the
    // exponent letter decides: "1D-400" gives 0 and "1D400" infinity.
    if (result.ec == std::errc::result_out_of_range) {
        const bool tiny = letter != std::string_view::npos && number[letter - start + 1] == '-';
        value = tiny ? 0 : HUGE_VAL;
    }
    return negative ? -value : value;
}

// 2.5 gives 2, 3.5 gives 4 and 40000 gives 32767. NaN is caught first and the clamp comes before
// the cast, since casting a NaN or an out-of-range double to an integer is undefined.
int16_t RoundToInt16(double value) {
    if (std::isnan(value)) return 0;
    const double rounded = std::nearbyint(value);  // the default rounding: halves to even
    return static_cast<int16_t>(std::clamp(rounded, -32768.0, 32767.0));
}

// A single gets the shortest digits that read back as the same single, a double at most 15
// significant ones. So 0.1 kept as a single gives " 0.1", where 15 digits of its double would give
// 0.100000001490116.
std::string DecimalText(double value, bool single) {
    // Catches negative zero too, which to_chars would write as "-0".
    if (value == 0) return " 0";
    char buffer[64];
    const auto result = single ? std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value))
                               : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
    std::string text(buffer, result.ptr);
    std::transform(text.begin(), text.end(), text.begin(), [](char c) { return c == 'e' ? 'E' : c; });
    return value < 0 ? text : " " + text;
}

// Types 5 and 10 share a storage form, so a field changed from one to the other is copied byte for
// byte. Dates, type 6, fall under Text and are copied the same way.
RecordConverter::Storage RecordConverter::StorageOf(int type) {
    switch (type) {
        case 3: return Storage::Int16;
        case 4: return Storage::Single;
        case 5:
        case 10: return Storage::Double;
        case 16: return Storage::NumberText;
        default: return Storage::Text;
    }
}

RecordConverter::RecordConverter(const console::Layout& current, const console::Layout& target)
    : oldLength_(static_cast<size_t>(current.recordLength)),
      template_(static_cast<size_t>(target.recordLength), ' ') {
    std::vector<size_t> oldOffsets;
    // Fields start after byte 0, so lengths 8, 2 and 4 give offsets 1, 9 and 11.
    size_t offset = 1;
    for (const auto& field : current.fields) {
        oldOffsets.push_back(offset);
        offset += static_cast<size_t>(field.length);
    }
    const std::vector<int> map = MapFields(target, current);
    size_t to = 1;
    for (size_t i = 0; i < target.fields.size(); ++i) {
        const auto& field = target.fields[i];
        const size_t length = static_cast<size_t>(field.length);
        const Storage storage = StorageOf(field.type);
        if (map[i] == 0) {
            // A new field: zero for a number, the empty date for a date, blanks for the rest.
            if (storage == Storage::Int16 || storage == Storage::Single || storage == Storage::Double)
                std::fill_n(template_.begin() + static_cast<std::ptrdiff_t>(to), length, '\0');
            else if (field.type == 6) {
                // Low byte first: -32767 is hex 8001, stored as 01 80.
                const char date[2] = {static_cast<char>(kNewDate & 0xFF), static_cast<char>((kNewDate >> 8) & 0xFF)};
                std::copy_n(date, std::min<size_t>(2, length), template_.begin() + static_cast<std::ptrdiff_t>(to));
            }
        } else {
            const auto& old = current.fields[static_cast<size_t>(map[i] - 1)];
            const size_t from = oldOffsets[static_cast<size_t>(map[i] - 1)];
            const Storage oldStorage = StorageOf(old.type);
            // What is left for conversion is a numeric target whose old field is stored
            // differently, such as Int16 to Double, or Int16 to NumberText.
            const bool copy = storage == oldStorage || storage == Storage::Text ||
                              (storage == Storage::NumberText && oldStorage == Storage::Text);
            if (copy) {
                // A longer old field loses its right end; a shorter one is followed by the
                // template's blanks.
                const size_t bytes = std::min(length, static_cast<size_t>(old.length));
                // Only whole copies may be joined, since a cut or padded one ends short of a
                // field's end on one side. Fields of 8 and 2 bytes at offsets 1 and 9 in both
                // layouts become one copy of 10 bytes.
                const bool whole = static_cast<size_t>(old.length) == length;
                // Neighbouring fields copied whole in the same order are one copy.
                if (whole && !copies_.empty() && copies_.back().whole &&
                    copies_.back().from + copies_.back().length == from && copies_.back().to + copies_.back().length == to)
                    copies_.back().length += bytes;
                else if (bytes > 0)
                    copies_.push_back({from, to, bytes, whole});
            } else {
                conversions_.push_back({oldStorage, storage, from, static_cast<size_t>(old.length), to, length});
            }
        }
        to += length;
    }
}

void RecordConverter::convertField(const Conversion& c, const char* old, char* out) const {
    const char* field = old + c.oldOffset;
    double value = 0;
    switch (c.from) {
        case Storage::Int16: value = Stored<int16_t>(field, c.oldLength); break;
        case Storage::Single: value = Stored<float>(field, c.oldLength); break;
        case Storage::Double: value = Stored<double>(field, c.oldLength); break;
        case Storage::NumberText:
        case Storage::Text: value = TextValue(std::string_view(field, c.oldLength)); break;
    }
    char bytes[8];
    // Declared outside the switch because result points into it until the final memcpy.
    std::string text;
    std::string_view result;
    switch (c.to) {
        case Storage::Int16: {
            const int16_t v = RoundToInt16(value);
            std::memcpy(bytes, &v, 2);
            result = {bytes, kStoredBytes[0]};
            break;
        }
        case Storage::Single: {
            // A double beyond the range of a single becomes an infinity of its sign.
            const float v = value > FLT_MAX    ? HUGE_VALF
                            : value < -FLT_MAX ? -HUGE_VALF
                                               : static_cast<float>(value);
            std::memcpy(bytes, &v, 4);
            result = {bytes, kStoredBytes[1]};
            break;
        }
        case Storage::Double:
            std::memcpy(bytes, &value, 8);
            result = {bytes, kStoredBytes[2]};
            break;
        case Storage::NumberText:
        case Storage::Text:
            text = DecimalText(value, c.from == Storage::Single);
            result = text;
            break;
    }
    // An Int16 of 1234 going to a NumberText field of 6 writes the five characters " 1234", and
    // the template's blank stays as the sixth. A result longer than the field is cut at the right.
    std::memcpy(out + c.newOffset, result.data(), std::min(result.size(), c.newLength));
}

// The template must go first, since the copies and conversions write over it. The two buffers must
// not overlap.
void RecordConverter::convert(const char* old, char* out) const {
    std::memcpy(out, template_.data(), template_.size());
    for (const Copy& c : copies_) std::memcpy(out + c.to, old + c.from, c.length);
    for (const Conversion& c : conversions_) convertField(c, old, out);
}

}  // namespace rebuild
