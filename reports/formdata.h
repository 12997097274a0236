#pragma once
// A record file read through its form's field definitions, so that each value comes out as the
// screens show it. Files are only read: a missing file is an empty one, and a piece of a record
// at the end of a file is left out.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "datafiles/record.h"
#include "formmodel/form.h"

namespace reports {

// A report that cannot be made at all (no form library, a form missing from it).
struct ReportError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The library every report reads its forms from.
inline constexpr std::string_view kLibrary = "TALY15.QSL";

class FormData {
public:
    // The form's field definitions from the library; the record file is read by visit().
    FormData(std::string_view form, std::string_view fileName);

    // The field of that name; ReportError when the form has none.
    int field(std::string_view name) const;
    const forms::FieldDef& def(int field) const { return defs_.at(static_cast<size_t>(field)); }
    int recordLength() const { return recordLength_; }

    // Calls visit() for every whole record from the first, in blocks; current() is the record
    // while visit runs.
    template <typename Visit>
    void visit(Visit&& each) {
        forEachBlock([&](std::string_view record) {
            record_ = record;
            each();
        });
    }

    std::string_view current() const { return record_; }
    bool deleted() const { return datafiles::IsDeleted(record_); }
    // The field's display text as the screens show it, trailing blanks cut (a number's leading
    // ones too), every control byte made a "?" so that nothing raw reaches a terminal.
    std::string text(int field);
    // The stored bytes of a text field, blanks and NULs trimmed at both ends (for comparing
    // codes and identifiers).
    std::string_view raw(int field) const;
    // A number or date field's value; nothing when blank, outside the record or not finite.
    std::optional<double> number(int field) const;
    // Whether a number field holds something that is not a number (a NaN or an infinity).
    bool unreadableNumber(int field) const;

private:
    void forEachBlock(const std::function<void(std::string_view)>& each);
    std::optional<double> stored(int field) const;

    // Where each field lies in a record, worked out once rather than for every record.
    struct Place {
        size_t offset = 0, size = 0;
        forms::FieldType type{};
        size_t stored = 0;  // a number's or date's bytes; 0 for texts
    };

    std::string fileName_;
    forms::FieldDefTable defs_;
    forms::FieldTextTable texts_;
    int recordLength_ = 0;
    std::vector<Place> places_;
    std::string_view record_;
};

}  // namespace reports
