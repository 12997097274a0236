#pragma once
// Records made through a form of the built field library, exactly as its screen would store
// them: each field's text converted by the form's own rules. The starter code tables and the
// demo office are written this way, never as hand-made bytes.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "formmodel/form.h"

namespace installation {

class FormRecords {
public:
    // fieldLibrary: the bytes of TALY15.QFL, which must outlive this object.
    FormRecords(std::string_view fieldLibrary, std::string_view form);

    // "" when the form was found, else why not.
    const std::string& problem() const { return problem_; }
    int fieldCount() const { return static_cast<int>(defs_.size()) - 1; }
    int recordLength() const { return defs_.empty() ? 0 : defs_[0].recordLength(); }
    // The field of that name (as the form source names it), 0 when there is none.
    int field(std::string_view name) const;
    int width(int field) const { return defs_[static_cast<size_t>(field)].width(); }

    // A record holding these field texts, the other fields blank; false with the reason in
    // `problem` when a text is wider than its field or the field refuses it.
    bool record(const std::vector<std::pair<int, std::string>>& values, std::string& bytes, std::string& problem);

private:
    std::string problem_;
    forms::FieldDefTable defs_;
    forms::FieldTextTable texts_;
};

}  // namespace installation
