#include "reports/formdata.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "console/strings.h"
#include "formmodel/fieldconvert.h"
#include "formmodel/recordslot.h"
#include "forms/formlib.h"
#include "platform/errors.h"
#include "platform/files.h"

namespace reports {
namespace {

std::string_view Trim(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\0'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

}  // namespace

FormData::FormData(std::string_view form, std::string_view fileName) : fileName_(fileName) {
    int error = 0;
    forms::LoadFormTables(std::string(kLibrary), std::string(form), defs_, texts_, error);
    // The fields come from the library's field file, not from the screen file kLibrary names.
    const std::string fieldFile = forms::FieldLibraryName(std::string(kLibrary));
    if (error == -1) throw ReportError("the form library's field file " + fieldFile + " cannot be read");
    if (error != 0 || defs_.empty())
        throw ReportError("the form library's field file " + fieldFile + " has no form " + std::string(form) + " (is it damaged?)");
    recordLength_ = defs_[0].recordLength();
    if (recordLength_ < 1) throw ReportError("the form " + std::string(form) + " has no record");
    for (const auto& def : defs_) {
        Place place;
        place.type = forms::EffectiveType(def);
        place.stored = static_cast<size_t>(forms::StoredSize(place.type));
        const auto slot = forms::FieldSlot(def, static_cast<size_t>(recordLength_), place.stored == 0 ? INT_MAX : static_cast<int>(place.stored));
        place.offset = slot.offset;
        place.size = slot.size;
        places_.push_back(place);
    }
}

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
    auto& files = platform::files();
    const int number = files.freeFile();
    try {
        files.open(number, fileName_, platform::FileMode::Input);
        platform::ScanRecords(number, recordLength_, files.length(number) / recordLength_, [&](int32_t, std::string_view record) {
            each(record);
            return true;
        });
    } catch (const platform::RuntimeError&) {
        // A file that cannot be read (a directory, a device) lists nothing, like a missing one.
    }
    files.close(number);
    record_ = {};
}

std::string FormData::text(int field) {
    texts_[0].value.assign(record_);
    forms::LoadFieldsFromRecord(field, field, texts_, defs_);
    if (unreadableNumber(field)) return "?";
    const std::string& shown = texts_.at(static_cast<size_t>(field)).value;
    // A blank masked field shows its mask on a screen; a list leaves it empty.
    const forms::FieldType type = forms::EffectiveType(def(field));
    if (shown == forms::BlankMaskText(type)) return {};
    std::string out = console::Printable(shown);
    // A number is right-aligned in its field; a list aligns its columns itself, and CSV wants
    // the bare value.
    if (forms::IsNumberType(type)) out.erase(0, std::min(out.size(), out.find_first_not_of(' ')));
    return out;
}

std::string_view FormData::raw(int field) const {
    const Place& place = places_.at(static_cast<size_t>(field));
    if (place.offset + place.size > record_.size()) return {};
    return Trim(record_.substr(place.offset, place.size));
}

// The stored value, NaN and infinities included; nothing when blank or cut off.
std::optional<double> FormData::stored(int field) const {
    const Place& place = places_.at(static_cast<size_t>(field));
    if (place.stored == 0 || place.size != place.stored || place.offset + place.size > record_.size()) return std::nullopt;
    return forms::DecodeNumber(place.type, reinterpret_cast<const uint8_t*>(record_.data() + place.offset));
}

std::optional<double> FormData::number(int field) const {
    const auto value = stored(field);
    if (value && !std::isfinite(*value)) return std::nullopt;
    return value;
}

bool FormData::unreadableNumber(int field) const {
    if (!forms::IsNumberType(places_.at(static_cast<size_t>(field)).type)) return false;
    const auto value = stored(field);
    return value && !std::isfinite(*value);
}

}  // namespace reports
