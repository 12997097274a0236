/*
 * Looks a form up in the field library, keeps its field definitions and texts, and turns field
 * texts into record bytes. The constructor must find the form first: otherwise problem_ is set and
 * record() refuses. Field numbers start at 1, because entry 0 of the definitions holds the form's
 * own data, such as the record length.
 */
#include "installation/formrecords.h"

#include <algorithm>

#include "forms/formfile.h"
#include "forms/formlib.h"
#include "formmodel/fieldconvert.h"

namespace installation {

namespace {

std::string Trimmed(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
    return text;
}

}  // namespace

FormRecords::FormRecords(std::string_view fieldLibrary, std::string_view form) {
    forms::MemorySource library(fieldLibrary);
    forms::FieldBlock block;
    if (forms::FindFieldBlock(library, forms::FieldKey(form), block) != 0) {
        problem_ = "the library has no form " + std::string(form);
        return;
    }
    const forms::FormBlock data = forms::ReadFormBlock(library, block);
    // Both tables get the same size, so an index means the same field in each.
    defs_.assign(data.elements.size(), forms::FieldDef{});
    texts_.assign(data.elements.size(), forms::FieldText{});
    forms::FillFormTables(data, 0, defs_, texts_);
}

int FormRecords::field(std::string_view name) const {
    // Several fields of one name give the first.
    for (size_t k = 1; k < defs_.size(); ++k)
        if (Trimmed(defs_[k].name()) == name) return static_cast<int>(k);
    return 0;
}

bool FormRecords::record(const std::vector<std::pair<int, std::string>>& values, std::string& bytes, std::string& problem) {
    if (!problem_.empty()) {
        problem = problem_;
        return false;
    }
    // The buffer lives in texts_ from call to call, so without this the last record's bytes would
    // remain.
    forms::RecordBuffer(texts_).assign(static_cast<size_t>(recordLength()), ' ');
    for (size_t k = 1; k < defs_.size(); ++k) texts_[k].value.clear();
    for (const auto& [field, text] : values) {
        if (field < 1 || static_cast<size_t>(field) >= defs_.size()) {
            problem = "no field " + std::to_string(field);
            return false;
        }
        if (text.size() > static_cast<size_t>(width(field))) {
            problem = "\"" + text + "\" is wider than field " + std::to_string(field);
            return false;
        }
        texts_[static_cast<size_t>(field)].value = text;
    }
    std::string& buffer = forms::RecordBuffer(texts_);
    for (size_t k = 1; k < defs_.size(); ++k) {
        // A record without notes holds position 0, not blanks.
        if (forms::EffectiveType(defs_[k]) == forms::FieldType::Notes) {
            // Positions count from 1: position 11 zeroes bytes 10 to 13.
            const size_t at = static_cast<size_t>(defs_[k].recordPos() - 1);
            if (at + 4 <= buffer.size()) buffer.replace(at, 4, 4, '\0');
            continue;
        }
        // Pads to the full width: "AB" in a field of 5 gets three blanks.
        texts_[k].value.resize(static_cast<size_t>(std::max(defs_[k].width(), 0)), ' ');
        int error = 0;
        forms::StoreField(static_cast<int>(k), texts_, defs_, error);
        if (error != forms::kStored) {
            problem = "field " + std::to_string(k) + " refuses \"" + Trimmed(texts_[k].value) + "\"";
            return false;
        }
    }
    // Reached only when no field refused its text, so a failure leaves bytes as it was.
    bytes = buffer;
    return true;
}

}  // namespace installation
