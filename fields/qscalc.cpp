#include "fields/qscalc.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "console/input.h"
#include "console/strings.h"
#include "console/video.h"
#include "fields/evaluate.h"
#include "formmodel/fieldconvert.h"
#include "formmodel/recordslot.h"

namespace fields {

using forms::FieldDef;
using forms::FieldDefTable;
using forms::FieldTextTable;
using forms::FieldType;

namespace {

// Separates evaluated formulas from joined ones. Types such as Phone, Zip and NumericText are left
// out, so their formulas join texts even when those are digits.
bool IsNumericType(FieldType type) {
    switch (type) {
        case FieldType::Integer:
        case FieldType::Date:
        case FieldType::DateDMY:
        case FieldType::Long:
        case FieldType::Single:
        case FieldType::Double:
        case FieldType::Money:
            return true;
        default:
            return false;
    }
}

// At most size bytes of the field's own recordLen bytes, so that a number is never written
// into the next field.
forms::SlotBounds SlotOf(const FieldDef& def, const std::string& buffer, int size) {
    return forms::FieldSlot(def, buffer.size(), size);
}

// Refuses element 0, block headers and an index missing from either table; the bounds come first
// because the last test reads defs.
bool IsField(const FieldDefTable& defs, const FieldTextTable& texts, long index) {
    return index >= 1 && index < static_cast<long>(defs.size()) && index < static_cast<long>(texts.size()) &&
           !defs[static_cast<std::size_t>(index)].isHeader();
}

// The stored number of a numeric field as formula text, with a leading blank when not
// negative; a blank value counts as 0, bytes the field or the buffer lacks read as 0.
std::string StoredNumberText(const FieldDef& def, FieldType type, const std::string& buffer) {
    const forms::SlotBounds slot = SlotOf(def, buffer, forms::StoredSize(type));
    uint8_t p[8] = {};
    std::copy_n(buffer.begin() + static_cast<long>(slot.offset), slot.size, p);
    std::string text = "0";
    // A blank value, and one that is no number at all, count as 0.
    if (const std::optional<double> v = forms::DecodeNumber(type, p); v && std::isfinite(*v)) {
        // The float's own shortest text: 0.1 stays 0.1, not 0.10000000149.
        text = type == FieldType::Single ? NumberText(static_cast<float>(*v)) : NumberText(*v);
    }
    return text[0] == '-' ? text : " " + text;
}

// Writes the value in the target's stored form. A value the type cannot hold becomes 0, as a
// value outside the limits does.
void StoreValue(const FieldDef& def, FieldType type, double value, std::string& buffer) {
    double stored = value;
    switch (type) {
        case FieldType::Integer:
        case FieldType::Date:
        case FieldType::DateDMY: {
            const double v = std::floor(value);
            stored = v >= -32768 && v <= 32767 ? v : 0;
            break;
        }
        case FieldType::Long: {
            const double v = std::nearbyint(value);
            stored = v >= -2147483648.0 && v <= 2147483647.0 ? v : 0;
            break;
        }
        case FieldType::Single:
            stored = std::fabs(value) <= std::numeric_limits<float>::max() ? value : 0;
            break;
        default:
            break;
    }
    uint8_t bytes[8];
    forms::EncodeNumber(type, stored, bytes);
    const forms::SlotBounds slot = SlotOf(def, buffer, forms::StoredSize(type));
    for (std::size_t i = 0; i < slot.size; ++i) buffer[slot.offset + i] = static_cast<char>(bytes[i]);
}

bool StoredBlank(const FieldDef& def, const std::string& buffer) {
    const forms::SlotBounds slot = SlotOf(def, buffer, def.recordLen());
    return std::all_of(buffer.begin() + static_cast<long>(slot.offset),
                       buffer.begin() + static_cast<long>(slot.offset + slot.size),
                       [](char c) { return c == ' ' || c == '\0'; });
}

// The field index of a reference whose "F" is at pos: the number after it, blanks skipped.
long ReferencedField(const std::string& copy, std::size_t pos) {
    std::size_t i = pos + 1;
    while (i < copy.size() && copy[i] == ' ') ++i;
    long index = 0;
    // The cap keeps a long run of digits from overflowing. No digits, or a minus sign, leave 0,
    // which IsField refuses.
    for (; i < copy.size() && copy[i] >= '0' && copy[i] <= '9'; ++i) index = std::min(index * 10 + (copy[i] - '0'), 1000000L);
    return index;
}

// Whether the operand at copy[pos, end) stands beside "=", ">" or "<".
bool IsComparisonOperand(const std::string& copy, std::size_t pos, std::size_t end) {
    const auto isComparison = [](char c) { return c == '=' || c == '>' || c == '<'; };
    const std::size_t before = pos == 0 ? std::string::npos : copy.find_last_not_of(' ', pos - 1);
    const std::size_t after = copy.find_first_not_of(' ', end);
    return (before != std::string::npos && isComparison(copy[before])) ||
           (after != std::string::npos && isComparison(copy[after]));
}

// The numeric formula with every reference overwritten by the referenced field's value.
std::string NumericCopy(const std::string& formula, const FieldDefTable& defs, const FieldTextTable& texts) {
    std::string copy = formula;
    const std::string& buffer = forms::RecordBuffer(texts);
    for (std::size_t pos = 0; (pos = copy.find("F ", pos)) != std::string::npos;) {
        const long m = ReferencedField(copy, pos);
        const std::size_t end = std::min(copy.size(), pos + kReferenceWidth);
        std::string value = " 0";
        if (IsField(defs, texts, m)) {
            const FieldDef& def = defs[static_cast<std::size_t>(m)];
            const FieldType type = forms::EffectiveType(def);
            value = texts[static_cast<std::size_t>(m)].value;
            if (IsNumericType(type)) {
                // Numbers come from the record rather than from the display text, which can show
                // fewer decimals than are stored.
                value = StoredNumberText(def, type, buffer);
            } else if (IsComparisonOperand(copy, pos, end)) {
                value = '"' + value + '"';
            }
        }
        // A longer value widens the copy rather than losing its end.
        if (value.size() < static_cast<std::size_t>(kReferenceWidth)) value.resize(kReferenceWidth, ' ');
        copy.replace(pos, end - pos, value);
        // The search resumes behind the value, so that an "F " inside a field's own text is not
        // taken for a reference.
        pos += value.size();
    }
    return copy;
}

// The text formula's pieces: each referenced field's text without trailing blanks, each
// followed by the next quoted literal after its reference.
std::string JoinTexts(const std::string& formula, const FieldDefTable& defs, const FieldTextTable& texts,
                      int& pieces) {
    // With fields holding "Smith" and "Ann" and the literal ", " between their references, the
    // result is "Smith, Ann" and pieces is 2.
    std::string result;
    pieces = 0;
    for (std::size_t pos = 0; (pos = formula.find("F ", pos)) != std::string::npos;) {
        const long m = ReferencedField(formula, pos);
        const std::size_t end = std::min(formula.size(), pos + kReferenceWidth);
        if (IsField(defs, texts, m)) result += console::RightTrimBlanks(texts[static_cast<std::size_t>(m)].value);
        ++pieces;
        const std::size_t open = formula.find('"', end);
        // Without an opening quote, open + 1 would wrap to 0 and find an earlier one; a literal
        // that is not closed adds nothing.
        const std::size_t close = open == std::string::npos ? open : formula.find('"', open + 1);
        if (close != std::string::npos) result += formula.substr(open + 1, close - open - 1);
        pos = end;
    }
    return result;
}

void ShowField(const FieldDef& def, const std::string& value) {
    console::MouseHide();
    console::PrintAt(value, def.row(), def.leftCol(), console::kKeepAttribute);
    console::MouseShow();
}

// Works depth first: a field that refers to changed gets its value, and before the next one is
// looked at, everything depending on it is worked through the same way. The caller must already
// have marked changed in onChain.
void Recalculate(int base, int changed, const FieldDefTable& defs, FieldTextTable& texts,
                 std::vector<char>& onChain) {
    // The closing blank keeps "F 1 " from matching a reference to field 12; the padding done by
    // FieldReference guarantees that it is there.
    const std::string tag = "F " + std::to_string(changed) + " ";
    const int last = std::min({forms::LastFieldIndex(defs), static_cast<int>(defs.size()) - 1,
                               static_cast<int>(texts.size()) - 1});
    const bool baseValid = base >= 0 && base < static_cast<int>(defs.size());
    // -1 for an invalid base makes the range test before ShowField fail, so values are computed
    // but none is shown.
    const int blockEnd = baseValid ? base + defs[static_cast<std::size_t>(base)].fieldCount() : -1;
    for (int r = 1; r <= last; ++r) {
        const FieldDef& def = defs[static_cast<std::size_t>(r)];
        if (def.isHeader() || onChain[static_cast<std::size_t>(r)]) continue;
        const std::string& formula = texts[static_cast<std::size_t>(r)].formula;
        if (formula.find(tag) == std::string::npos) continue;
        const FieldType type = forms::EffectiveType(def);
        if (type == FieldType::Notes || type == FieldType::Button) continue;

        std::string& buffer = forms::RecordBuffer(texts);
        int pieces = 0;
        // Data takes opposite ways from here: joined text goes into the display value and is
        // stored from there, while a number goes into the record and the display text is loaded
        // back from it.
        const std::string joined = IsNumericType(type) ? std::string() : JoinTexts(formula, defs, texts, pieces);
        if (!joined.empty()) {
            // A copy of one field fills the target only while it is empty.
            if (pieces > 1 || StoredBlank(def, buffer)) {
                std::string text = joined;
                text.resize(static_cast<std::size_t>(def.width()), ' ');
                texts[static_cast<std::size_t>(r)].value = text;
                int error = 0;
                forms::StoreField(r, texts, defs, error);
            }
        } else {
            if (IsNumericType(type)) {
                std::string copy = NumericCopy(formula, defs, texts);
                double value = 0;
                Evaluate(copy, value);
                if (value < def.lowLimit() || value > def.highLimit()) value = 0;
                StoreValue(def, type, value, buffer);
            }
            forms::LoadFieldsFromRecord(r, r, texts, defs);
        }
        if (r > base && r <= blockEnd) ShowField(def, texts[static_cast<std::size_t>(r)].value);

        // The mark lasts only for the recursion. If B and C depend on A, and D on both, D is
        // calculated after B and again after C, and the second pass sees both new values.
        onChain[static_cast<std::size_t>(r)] = 1;
        Recalculate(base, r, defs, texts, onChain);
        onChain[static_cast<std::size_t>(r)] = 0;
    }
}

// The first whole-word occurrence of name at or after from that does not touch text marked
// in mask (when given); npos when none.
std::size_t FindName(const std::string& formula, const std::string& name, std::size_t from,
                     const std::string* mask) {
    if (name.empty()) return std::string::npos;
    for (std::size_t pos; (pos = formula.find(name, from)) != std::string::npos; from = pos + 1) {
        const std::size_t end = pos + name.size();
        if (pos > 0 && IsWordCharacter(formula[pos - 1])) continue;
        if (end < formula.size() && IsWordCharacter(formula[end])) continue;
        // Any marked character between pos and end rules the match out; npos from this search is
        // never below end.
        if (mask && mask->find('\1', pos) < end) continue;
        return pos;
    }
    return std::string::npos;
}

}  // namespace

std::string FieldReference(int field) {
    std::string reference = "F" + std::string(field >= 0 ? " " : "") + std::to_string(field);
    // Field 7 becomes "F 7" and 20 blanks.
    if (reference.size() < static_cast<std::size_t>(kReferenceWidth)) reference.resize(kReferenceWidth, ' ');
    return reference;
}

bool IsWordCharacter(char c) {
    const auto code = static_cast<unsigned char>(c);
    // Codes 60 to 62, the comparison signs, and those below 48, with + - * / and round brackets,
    // end a name. The cast keeps codes above 127 from turning negative.
    return (code >= 48 && code <= 59) || code >= 63;
}

int FindFieldName(const std::string& formula, const std::string& name) {
    const std::size_t pos = FindName(formula, name, 0, nullptr);
    return pos == std::string::npos ? 0 : static_cast<int>(pos + 1);
}

void CompileFormula(std::string& formula, const FieldDefTable& defs) {
    // '\1' marks the characters of references already put in.
    std::string mask(formula.size(), '\0');
    const int last = forms::LastFieldIndex(defs);
    for (int k = 1; k <= last && k < static_cast<int>(defs.size()); ++k) {
        const FieldDef& def = defs[static_cast<std::size_t>(k)];
        if (def.isHeader()) continue;
        const std::string name = console::RightTrimBlanks(def.name());
        const std::string reference = FieldReference(k);
        for (std::size_t pos = 0; (pos = FindName(formula, name, pos, &mask)) != std::string::npos;) {
            // Both strings are replaced alike, so that positions in mask go on matching those in
            // formula. Without the marks, a field named F or 7 would match inside "F 7".
            formula.replace(pos, name.size(), reference);
            mask.replace(pos, name.size(), reference.size(), '\1');
            pos += reference.size();
        }
    }
}

void RecalculateFields(int base, int changedField, const FieldDefTable& defs, FieldTextTable& texts) {
    if (changedField < 1 || changedField >= static_cast<int>(defs.size()) || texts.empty()) return;
    std::vector<char> onChain(defs.size(), 0);
    // The stored field is marked before the first pass, so its own formula is not applied to the
    // value just entered.
    onChain[static_cast<std::size_t>(changedField)] = 1;
    Recalculate(base, changedField, defs, texts, onChain);
}

}  // namespace fields
