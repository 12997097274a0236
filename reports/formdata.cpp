/*
 * Gives access to a record file by the fields of its form. The constructor loads the definitions
 * and works out a FieldPlace for each; a visit then scans the file and sets record_ before each
 * call, and bytes(), raw() and number() cut their field out of that record. FieldCell turns such
 * bytes into a cell for output. Because record_ is a view that is reset after the scan, values
 * must be taken while the visit runs.
 */
#include "reports/formdata.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "formmodel/fieldconvert.h"
#include "formmodel/recordslot.h"
#include "forms/formlib.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace reports {
namespace {

bool Blank(char c) { return c == ' ' || c == '\0'; }

std::string_view TrimEnd(std::string_view text) {
    while (!text.empty() && Blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

// The cell of a number or date keeps a pointer to def, so the definition must outlive it. For a
// masked text, scratch is overwritten on each call.
Cell FieldCell(const forms::FieldDef& def, const FieldPlace& place, std::string_view bytes, std::string& scratch) {
    const auto* stored = reinterpret_cast<const uint8_t*>(bytes.data());
    if (forms::IsNumberType(place.type) || forms::IsDateType(place.type)) {
        // A number missing some of its bytes shows as blank.
        if (bytes.size() < place.stored || place.size != place.stored) return {};
        const auto value = forms::DecodeNumber(place.type, stored);
        if (!value) return {};
        // Infinity and NaN are caught here, so number and date cells carry finite values.
        if (!std::isfinite(*value)) return Cell::Text("?");
        return Cell{forms::IsDateType(place.type) ? Cell::Kind::Date : Cell::Kind::Number, {}, *value, &def};
    }
    if (place.type == forms::FieldType::Notes || place.type == forms::FieldType::Button) return {};
    if (!place.mask.empty()) {
        scratch = place.mask;
        // typed[i] is the mask position of the i-th stored character. With typed {0, 1, 2, 4}, the
        // bytes "5551" land at 0, 1, 2 and 4, and position 3 keeps the mask's own character. Bytes
        // beyond the typed positions are ignored.
        for (size_t i = 0; i < std::min(bytes.size(), place.typed.size()); ++i) scratch[place.typed[i]] = bytes[i];
        scratch.resize(place.width, ' ');
        // A mask with nothing filled in becomes an empty cell rather than bare punctuation.
        if (scratch == place.mask) return {};
        return Cell::Text(TrimEnd(scratch));
    }
    return Cell::Text(TrimEnd(bytes.substr(0, std::min(bytes.size(), place.width))));
}

FormData::FormData(std::string_view form, std::string_view fileName) : fileName_(fileName) {
    int error = 0;
    forms::FieldTextTable texts;
    forms::LoadFormTables(std::string(kLibrary), std::string(form), defs_, texts, error);
    // The fields come from the library's field file, not from the screen file kLibrary names.
    const std::string fieldFile = forms::FieldLibraryName(std::string(kLibrary));
    if (error == -1) throw ReportError("the form library's field file " + fieldFile + " cannot be read");
    if (error != 0 || defs_.empty())
        throw ReportError("the form library's field file " + fieldFile + " has no form " + std::string(form) + " (is it damaged?)");
    // Entry 0 describes the form itself and supplies the record length; the fields start at 1,
    // which is where field() begins its search.
    recordLength_ = defs_[0].recordLength();
    // A length of at least 1 also keeps the division in forEachBlock from dividing by zero.
    if (recordLength_ < 1) throw ReportError("the form " + std::string(form) + " has no record");
    for (const auto& def : defs_) {
        FieldPlace place;
        place.type = forms::EffectiveType(def);
        place.stored = static_cast<size_t>(forms::StoredSize(place.type));
        place.width = static_cast<size_t>(std::max(def.width(), 0));
        const auto slot = forms::FieldSlot(def, static_cast<size_t>(recordLength_), place.stored == 0 ? INT_MAX : static_cast<int>(place.stored));
        place.offset = slot.offset;
        place.size = slot.size;
        if (!forms::IsDateType(place.type)) place.mask = forms::BlankMaskText(place.type);
        const std::string edit = forms::EditMask(place.type, static_cast<int>(place.mask.size()));
        for (size_t k = 0; k < edit.size(); ++k)
            if (edit[k] == forms::kMaskTyped) place.typed.push_back(k);
        // One place is added per definition, entry 0 included, so the same index works in defs_
        // and places_.
        places_.push_back(std::move(place));
    }
}

// Blanks and NULs are trimmed from the library's name only, so the caller's must come without them
// and match in case. The first match wins.
int FormData::field(std::string_view name) const {
    for (size_t k = 1; k < defs_.size(); ++k) {
        std::string own = defs_[k].name();
        while (!own.empty() && (own.back() == ' ' || own.back() == '\0')) own.pop_back();
        if (own == name) return static_cast<int>(k);
    }
    throw ReportError("the form has no field " + std::string(name));
}

void FormData::forEachBlock(const std::function<void(std::string_view)>& each) {
    if (!platform::DataFileExists(fileName_)) return;
    try {
        const platform::ReadOnlyFile file(fileName_);
        // Whole division drops a partial last record: 1050 bytes at 100 per record count as 10.
        // The count is set before the scan so that recordsInFile() is right from the first call.
        records_ = file.length() / recordLength_;
        platform::ScanRecords(file.number(), recordLength_, records_, [&](int32_t, std::string_view record) {
            each(record);
            return true;
        });
    } catch (const platform::RuntimeError&) {
        // A file that cannot be read (a directory, a device) lists nothing, like a missing one.
    }
    // The view must not outlast the scan whose data it points into; with it empty, the accessors
    // return nothing.
    record_ = {};
    records_ = 0;
}

std::string_view FormData::bytes(int field) const {
    const FieldPlace& at = place(field);
    // A field starting past the record's end is caught first, since substr throws for such an
    // offset. One that starts inside but runs over yields the bytes that are there.
    if (at.offset >= record_.size()) return {};
    return record_.substr(at.offset, at.size);
}

std::string_view FormData::raw(int field) const {
    const FieldPlace& at = place(field);
    // Unlike bytes(), a field cut off by the record's end gives nothing, so part of a code is not
    // compared as if it were whole.
    if (at.offset + at.size > record_.size()) return {};
    return TrimmedField(record_.substr(at.offset, at.size));
}

std::optional<double> FormData::number(int field) const {
    const FieldPlace& at = place(field);
    // Texts have stored 0 and are turned away here. The length check keeps the decoder from
    // reading beyond the record.
    if (at.stored == 0 || at.size != at.stored || at.offset + at.size > record_.size()) return std::nullopt;
    const auto value = forms::DecodeNumber(at.type, reinterpret_cast<const uint8_t*>(record_.data() + at.offset));
    // FieldCell shows such a value as "?", but here it counts as absent, so one bad record cannot
    // turn a sum into NaN.
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace reports
