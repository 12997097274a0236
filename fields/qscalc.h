#pragma once
// Calculated fields: formulas compiled against the form's field names when the form loads,
// and recalculated with everything that depends on them whenever a field is stored.
#include <string>

#include "formmodel/form.h"

namespace fields {

// A compiled formula names field k by "F", k with its leading blank, and blanks up to this
// width, which leaves room for the value written over the reference at recalculation.
constexpr int kReferenceWidth = 23;
std::string FieldReference(int field);

// Characters that make up field names in a formula: the digits, ":" and ";", and codes 63..255.
bool IsWordCharacter(char c);

// 1-based position of the first whole-word occurrence of name in formula; 0 when none.
int FindFieldName(const std::string& formula, const std::string& name);

// Replaces every whole-word field name of the form by that field's reference, fields in index
// order. Text of references already put in is never taken for a name.
void CompileFormula(std::string& formula, const forms::FieldDefTable& defs);

// After changedField was stored: gives every field whose formula refers to it a new value in
// the record buffer and display text, shows those of the block headed by element base, and
// goes on down the chain. A field already being recalculated further up the chain (the stored
// field included) is passed over, so formulas that refer to each other in a cycle end.
void RecalculateFields(int base, int changedField, const forms::FieldDefTable& defs,
                       forms::FieldTextTable& texts);

}  // namespace fields
