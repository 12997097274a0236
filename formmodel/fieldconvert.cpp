// Moving fields between their display texts and the record buffer.
#include "formmodel/fieldconvert.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>

#include "console/dates.h"
#include "console/strings.h"

namespace forms {

namespace {

// A masked type: its blank text and the 1-based positions the user types into. For phone,
// social security and ZIP fields the typed positions are also the stored characters, in order.
struct Mask {
    // Position p in typed, counted from 1, is the character blank[p - 1].
    std::string_view blank;
    std::span<const int> typed;
};

constexpr int kDateTyped[] = {1, 2, 4, 5, 7, 8, 9, 10};
// Position 6, the blank after ")", is not listed, so it counts as fixed just like the brackets and
// the dash.
constexpr int kPhoneTyped[] = {2, 3, 4, 7, 8, 9, 11, 12, 13, 14};
constexpr int kSocialSecurityTyped[] = {1, 2, 3, 5, 6, 8, 9, 10, 11};
constexpr int kZipTyped[] = {1, 2, 3, 4, 5, 7, 8, 9, 10};

// The masks are static, so the returned pointer stays valid and callers may keep it. A null result
// marks a type without a mask, and callers other than the masked cases of StoreField test for it.
const Mask* MaskOf(FieldType type) {
    static constexpr Mask kDate{kBlankDateText, kDateTyped};
    static constexpr Mask kPhone{"(   )    -    ", kPhoneTyped};
    static constexpr Mask kSocialSecurity{"   -  -    ", kSocialSecurityTyped};
    static constexpr Mask kZip{"     -    ", kZipTyped};
    switch (type) {
        case FieldType::Date: case FieldType::DateDMY: return &kDate;
        case FieldType::Phone: return &kPhone;
        case FieldType::SocialSecurity: return &kSocialSecurity;
        case FieldType::Zip: return &kZip;
        default: return nullptr;
    }
}

bool IsTypedPosition(const Mask& mask, int position) {
    return std::find(mask.typed.begin(), mask.typed.end(), position) != mask.typed.end();
}

SlotBounds SlotOf(const FieldDef& def, const std::string& buffer) { return FieldSlot(def, buffer.size()); }

// The text padded with blanks or cut to exactly width characters.
std::string Fit(std::string text, int width) {
    // A negative width is raised to 0 first; cast directly to size_t it would ask for a huge
    // string.
    text.resize(static_cast<std::size_t>(std::max(0, width)), ' ');
    return text;
}

void WriteText(const FieldDef& def, std::string& buffer, const std::string& text) {
    const SlotBounds slot = SlotOf(def, buffer);
    // The loop covers the whole slot, not just the text: the rest is blanked so that no tail of a
    // longer earlier value stays in the record, and text beyond the slot is dropped.
    for (std::size_t i = 0; i < slot.size; ++i) buffer[slot.offset + i] = i < text.size() ? text[i] : ' ';
}

// A number is written only into a field that holds all of its bytes.
bool WriteBytes(const FieldDef& def, std::string& buffer, const uint8_t* bytes, std::size_t size) {
    const SlotBounds slot = SlotOf(def, buffer);
    // The size is tested before the first byte is written, so a refused number leaves no
    // half-written field behind.
    if (slot.size < size) return false;
    for (std::size_t i = 0; i < size; ++i) buffer[slot.offset + i] = static_cast<char>(bytes[i]);
    return true;
}

// The field's first `size` bytes, or false when the field or the buffer lacks some of them.
bool ReadBytes(const FieldDef& def, const std::string& buffer, std::size_t size, std::array<uint8_t, 8>& bytes) {
    const SlotBounds slot = SlotOf(def, buffer);
    if (slot.size < size) return false;
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(buffer[slot.offset + i]);
    return true;
}

std::size_t NumberSize(FieldType type) { return static_cast<std::size_t>(StoredSize(type)); }

// The blank values are defined as bit patterns. Turning them into numbers here lets StoreNumber
// compare a typed value with them directly.
const float kBlankSingle = std::bit_cast<float>(kBlankSingleBits);
const double kBlankDouble = std::bit_cast<double>(kBlankDoubleBits);

bool StoreBlankNumber(FieldType type, const FieldDef& def, std::string& buffer) {
    uint8_t bytes[8];
    EncodeBlank(type, bytes);
    return WriteBytes(def, buffer, bytes, NumberSize(type));
}

// Stores a typed number. A value the type cannot hold, one that would read back as the
// blank value, and any value of a field too short for the number are refused like a value
// outside the limits. The text shown afterwards is that of the value actually stored
// (the rounded integer, the single-precision number), so reading the record back agrees.
int StoreNumber(FieldType type, const FieldDef& def, std::string& text, std::string& buffer) {
    const int width = def.width();
    // A blank text skips the limit checks, so a field whose low limit is above 0 can still be
    // cleared.
    if (console::IsBlank(text)) {
        if (!StoreBlankNumber(type, def, buffer)) return kOutOfRange;
        text = Fit({}, width);
        return kStored;
    }
    int error = 0;
    double value = 0;
    ParseNumber(text, error, value);
    // The limits apply to the value as typed, before any rounding: with a high limit of 10, an
    // entry of 10.4 is refused although it would round to 10.
    if (error != 0 || value > def.highLimit() || value < def.lowLimit()) return kOutOfRange;

    uint8_t bytes[8];
    double stored = value;
    switch (type) {
        case FieldType::Integer: {
            // These are the values that still round into 16 bits: 32767.4 becomes 32767, while
            // 32767.5 would round away from zero to 32768. The test must come before the cast,
            // which would otherwise drop the high bits.
            if (!(value > -32768.5 && value < 32767.5)) return kOutOfRange;
            const auto v = static_cast<int16_t>(std::lround(value));
            if (v == kBlankInteger) return kOutOfRange;
            stored = v;
            break;
        }
        case FieldType::Long: {
            if (!(value > -2147483648.5 && value < 2147483647.5)) return kOutOfRange;
            // llround is used because long has only 32 bits on some platforms.
            const auto v = static_cast<int32_t>(std::llround(value));
            if (v == kBlankLong) return kOutOfRange;
            stored = v;
            break;
        }
        case FieldType::Single: {
            // The range is tested while the value is still a double, since converting one beyond
            // the float range is undefined.
            if (std::fabs(value) > FLT_MAX) return kOutOfRange;
            const auto v = static_cast<float>(value);
            // The comparison follows the narrowing because a double that differs slightly from the
            // blank value can still become the same float.
            if (v == kBlankSingle) return kOutOfRange;
            stored = v;
            break;
        }
        default:
            // This refuses the blank value and everything below it, not just an exact match.
            if (value <= kBlankDouble) return kOutOfRange;
            break;
    }
    EncodeNumber(type, stored, bytes);
    if (!WriteBytes(def, buffer, bytes, NumberSize(type))) return kOutOfRange;
    // The text is rewritten only once the bytes are in the record, so a refused entry stays on
    // display as the user typed it.
    text = FormatNumber(stored, def, width);
    return kStored;
}

// Gives the text form that StoreDate compares with the typed date, so its order of day and month
// must match the conversion used there for the same type.
std::string DateText(FieldType type, int days) {
    return type == FieldType::Date ? console::DaysToDate(days) : console::DaysToDayFirstDate(days);
}

// Stores a date as its day number. A date that does not convert back to the same text is
// refused and leaves the record alone.
int StoreDate(FieldType type, const FieldDef& def, std::string& text, std::string& buffer) {
    // Normalising comes first because the comparison below is made character by character: " 3-
    // 7-1995" has to become "03-07-1995" before it can equal the text made from its day number.
    NormaliseDate(text);
    const std::string date = console::RightTrimBlanks(text);
    int days = kBlankDate;
    int error = kStored;
    // A blank date keeps kBlankDate and skips both the validity and the limit checks, so it can be
    // stored whatever the limits are.
    if (!IsBlankDate(date)) {
        days = type == FieldType::Date ? console::DateToDays(date) : console::DayFirstDateToDays(date);
        if (DateText(type, days) != date) error = kInvalidDate;
        // When both tests fail, the limit error replaces the invalid date error. Day numbers below
        // -32766 are not compared with the limits.
        if (days >= -32766 && (days > def.highLimit() || days < def.lowLimit())) error = kOutOfRange;
    }
    if (error != kStored) return error;
    uint8_t bytes[2];
    EncodeNumber(type, days, bytes);
    return WriteBytes(def, buffer, bytes, 2) ? kStored : kOutOfRange;
}

void UpperCase(std::string& text) {
    // Only the letters a to z change; accented letters and other codes above 127 stay as they are.
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
}

}  // namespace

// Passes over the separators at 3 and 6 and the century at 7 and 8. "  -  -19  " is therefore
// blank, while "  -  -1995" is not, because positions 9 and 10 are filled. An empty text also
// counts as blank.
bool IsBlankDate(const std::string& text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const int position = static_cast<int>(i) + 1;
        if (position == 3 || position == 6 || position == kCenturyPosition || position == kCenturyPosition + 1) continue;
        if (text[i] != ' ') return false;
    }
    return true;
}

void NormaliseDate(std::string& text) {
    // At least 10 characters are kept so that the substr calls below, which start at up to offset
    // 6, cannot throw on a short text.
    const std::size_t length = std::max<std::size_t>(text.size(), 10);
    if (IsBlankDate(text)) {
        text = Fit(kBlankDateText, static_cast<int>(length));
        return;
    }
    const std::string padded = Fit(text, static_cast<int>(length));
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // " 3" and "3 " both become "03"; anything other than a single digit is returned untouched and
    // left for StoreDate to judge.
    const auto twoDigits = [&](const std::string& part) {
        const std::string trimmed = console::TrimBlanks(part);
        if (trimmed.size() == 1 && isDigit(trimmed[0])) return "0" + trimmed;
        return part;
    };
    std::string year = console::TrimBlanks(padded.substr(6));
    // "19" and "20" alone are a century without its year (a blank date's mask with the month
    // and day typed), which stays unreadable.
    if (year.size() < 4 && year != "19" && year != "20") {
        // Both characters must be digits before stoi is called, since it throws on text that is
        // not a number.
        const bool twoDigitYear = year.size() == 2 && isDigit(year[0]) && isDigit(year[1]);
        year = twoDigitYear ? std::to_string(console::FullYear(std::stoi(year))) : "19" + year;
    }
    const std::string date = twoDigits(padded.substr(0, 2)) + "-" + twoDigits(padded.substr(3, 2)) + "-" + year;
    // The date can outgrow the text it came from: a year of three characters gains "19" and
    // becomes five long. The larger of the two lengths is used so that nothing is cut off.
    text = Fit(date, static_cast<int>(std::max(date.size(), length)));
}

void PutWindowCentury(std::string& text) {
    // Gives -1 for a position that is past the end or not a digit. Once both year digits are found
    // the text has at least 10 characters, so the replace below stays inside it.
    const auto digit = [&](int position) {
        const std::size_t i = static_cast<std::size_t>(position) - 1;
        return i < text.size() && text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1;
    };
    const int tens = digit(kCenturyPosition + 2), units = digit(kCenturyPosition + 3);
    if (tens < 0 || units < 0) return;
    const int year = console::FullYear(tens * 10 + units);
    // If FullYear gives 2005 for the digits 05, 2005 / 100 = 20 goes into positions 7 and 8.
    text.replace(static_cast<std::size_t>(kCenturyPosition) - 1, 2, std::to_string(year / 100));
}

std::string BlankMaskText(FieldType type) {
    const Mask* mask = MaskOf(type);
    return mask ? std::string(mask->blank) : std::string();
}

std::string EditMask(FieldType type, int width) {
    const Mask* mask = MaskOf(type);
    if (!mask) return {};
    // Every position starts as typed, so any width beyond the end of the mask remains open to the
    // user.
    std::string edit(static_cast<std::size_t>(std::max(0, width)), kMaskTyped);
    for (std::size_t i = 0; i < std::min(edit.size(), mask->blank.size()); ++i)
        if (!IsTypedPosition(*mask, static_cast<int>(i + 1))) edit[i] = kMaskFixed;
    return edit;
}

void PutMaskSeparators(FieldType type, std::string& text) {
    const Mask* mask = MaskOf(type);
    if (!mask) return;
    // A fixed position that is blank in the mask, such as the one after ")" in a phone number, is
    // not overwritten.
    for (std::size_t i = 0; i < std::min(text.size(), mask->blank.size()); ++i)
        if (!IsTypedPosition(*mask, static_cast<int>(i + 1)) && mask->blank[i] != ' ') text[i] = mask->blank[i];
    if (IsDateType(type) && text.size() >= 8 && text[6] == ' ' && text[7] == ' ') text.replace(6, 2, "19");
}

void LoadFieldsFromRecord(int firstField, int lastField, FieldTextTable& texts, const FieldDefTable& defs) {
    if (texts.empty()) return;
    const std::string& buffer = RecordBuffer(texts);
    const int first = std::max(1, firstField);
    // The last index is held inside both tables, as the texts may have fewer rows than there are
    // definitions. Starting at 1 or above keeps the loop away from row 0, which is the record
    // buffer being read.
    const int last = std::min({lastField == 0 ? LastFieldIndex(defs) : lastField,
                               static_cast<int>(defs.size()) - 1, static_cast<int>(texts.size()) - 1});
    for (int k = first; k <= last; ++k) {
        const FieldDef& def = defs[k];
        if (def.isHeader()) continue;
        const FieldType type = EffectiveType(def);
        // The text of a notes field is left exactly as it is; nothing is read for it from the
        // record.
        if (type == FieldType::Notes) continue;
        std::string& value = texts[k].value;
        const int width = def.width();
        // This matters for buttons, which leave the loop just below: a caption of the right width
        // is kept, any other is blanked. The remaining types overwrite the value anyway.
        if (value.size() != static_cast<std::size_t>(width)) value = Fit({}, width);

        if (type == FieldType::Button) continue;
        std::array<uint8_t, 8> bytes{};
        // A number missing some of its bytes shows as blank.
        if (IsNumberType(type)) {
            const std::optional<double> number =
                ReadBytes(def, buffer, NumberSize(type), bytes) ? DecodeNumber(type, bytes.data()) : std::nullopt;
            value = number ? FormatNumber(*number, def, width) : Fit({}, width);
        } else if (IsDateType(type)) {
            const std::optional<double> days =
                ReadBytes(def, buffer, 2, bytes) ? DecodeNumber(type, bytes.data()) : std::nullopt;
            value = Fit(days ? DateText(type, static_cast<int>(*days)) : std::string(kBlankDateText), width);
        } else if (const Mask* mask = MaskOf(type)) {
            const SlotBounds slot = SlotOf(def, buffer);
            std::string shown(mask->blank);
            // Stored characters go to the typed positions in order, so "5551234567" shows as
            // "(555) 123-4567". A slot shorter than the mask leaves the remaining positions blank.
            for (std::size_t i = 0; i < std::min(slot.size, mask->typed.size()); ++i)
                shown[mask->typed[i] - 1] = buffer[slot.offset + i];
            value = Fit(shown, width);
        } else {
            const SlotBounds slot = SlotOf(def, buffer);
            value = Fit(buffer.substr(slot.offset, slot.size), width);
        }
    }
}

// Field numbers outside either table throw std::out_of_range. Headers, notes and buttons report
// kStored although nothing is written to the record.
void StoreField(int field, FieldTextTable& texts, const FieldDefTable& defs, int& error) {
    error = kStored;
    const FieldDef& def = defs.at(field);
    std::string& text = texts.at(field).value;
    std::string& buffer = RecordBuffer(texts);
    if (def.isHeader()) return;
    const FieldType type = EffectiveType(def);
    if (IsNumberType(type)) {
        error = StoreNumber(type, def, text, buffer);
        return;
    }
    if (IsDateType(type)) {
        error = StoreDate(type, def, text, buffer);
        return;
    }
    switch (type) {
        case FieldType::Notes:
        case FieldType::Button:
            return;
        case FieldType::Phone:
        case FieldType::SocialSecurity:
        case FieldType::Zip: {
            const Mask& mask = *MaskOf(type);
            std::string stored;
            // The reverse of loading: only the typed positions are collected, so "(555) 123-4567"
            // is stored as "5551234567". Positions past the end of the text become blanks, which
            // keeps later characters in their places.
            for (int position : mask.typed)
                stored += static_cast<std::size_t>(position) <= text.size() ? text[position - 1] : ' ';
            WriteText(def, buffer, stored);
            return;
        }
        // The display text is changed before it is written, so the screen and the record hold the
        // same letters.
        case FieldType::Capitalised:
            console::CapitalizeWords(text);
            break;
        case FieldType::UpperText:
            UpperCase(text);
            break;
        default:
            break;
    }
    WriteText(def, buffer, text);
}

}  // namespace forms
