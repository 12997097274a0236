#pragma once
// A record file read through its form's field definitions, so that each value comes out as the
// screens show it. Files are only read, a block at a time: a missing file is an empty one, and a
// piece of a record at the end of a file is left out.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/record.h"
#include "formmodel/form.h"
#include "reports/report.h"

namespace reports {

// A report that cannot be made at all (no form library, a form missing from it, no memory).
struct ReportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The library every report reads its forms from.
inline constexpr std::string_view kLibrary = "TALY15.QSL";

// Where a field lies in a record and how its bytes read, worked out once for the file.
struct FieldPlace {
    size_t offset = 0, size = 0;
    forms::FieldType type{};
    size_t stored = 0;  // a number's or date's bytes; 0 for texts
    size_t width = 0;   // on a screen
    // A masked text (phone, SSN, ZIP): the blank mask, and where each stored character goes.
    std::string mask;
    std::vector<size_t> typed;
};

using datafiles::TrimmedField;

// The cell of a field's bytes (those of its place, as far as the record holds them), as the
// screens read them: a text without its trailing blanks and NULs, cut to the field's width;
// a masked text put into its mask (into scratch); a number or date by its value, blank when
// it holds the blank value or lacks bytes, "?" when it is no number at all.
Cell FieldCell(const forms::FieldDef& def, const FieldPlace& place, std::string_view bytes, std::string& scratch);

class FormData {
public:
    // The form's field definitions from the library; the record file is read by visit().
    FormData(std::string_view form, std::string_view fileName);

    // The field of that name; ReportError when the form has none.
    int field(std::string_view name) const;
    const forms::FieldDef& def(int field) const { return defs_.at(static_cast<size_t>(field)); }
    const FieldPlace& place(int field) const { return places_.at(static_cast<size_t>(field)); }
    int recordLength() const { return recordLength_; }
    int lastField() const { return static_cast<int>(defs_.size()) - 1; }

    // Calls visit() for every whole record from the first, in blocks; current() is the record
    // while visit runs.
    template <typename Visit>
    void visit(Visit&& each) {
        forEachBlock([&](std::string_view record) {
            record_ = record;
            each();
        });
    }

    // While visit runs: the whole records the file holds.
    int64_t recordsInFile() const { return records_; }
    std::string_view current() const { return record_; }
    bool deleted() const { return datafiles::IsDeleted(record_); }
    // The field's bytes in the current record (cut where the record ends).
    std::string_view bytes(int field) const;
    Cell cell(int field, std::string& scratch) const { return FieldCell(def(field), place(field), bytes(field), scratch); }
    // The stored bytes of a text field, blanks and NULs trimmed at both ends (for comparing
    // codes and identifiers).
    std::string_view raw(int field) const;
    // A number or date field's value; nothing when blank, outside the record or not finite.
    std::optional<double> number(int field) const;

private:
    void forEachBlock(const std::function<void(std::string_view)>& each);

    std::string fileName_;
    forms::FieldDefTable defs_;
    int recordLength_ = 0;
    std::vector<FieldPlace> places_;
    std::string_view record_;
    int64_t records_ = 0;
};

}  // namespace reports
