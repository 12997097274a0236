#pragma once
// FORMLIB: a form's field definitions, help texts and formulas loaded from the field library.
#include <string>

#include "forms/formfile.h"
#include "formmodel/form.h"

namespace forms {

// The field library beside a screen library: everything after the first "." of the file name
// (not of a folder before it) becomes "QFL", or ".QFL" is appended. "TALY15" and "TALY15.QSL"
// both give "TALY15.QFL".
std::string FieldLibraryName(const std::string& libraryName);

// N, the number of fields of the form; 0 when the file or the form is missing.
int CountFormFields(const std::string& libraryName, const std::string& formName);

// Reads the form's block into defs from element startIndex (the header there, field k at
// startIndex + k), its help texts and compiled formulas into rows startIndex + 1.. of texts,
// and lays out the record positions. The tables must already hold those elements and rows;
// what does not fit is left out. error: 0 loaded, -1 field library missing or not opened,
// 1 form not in the library. The key is the name as written, blank padded to 8.
void LoadFormFields(const std::string& libraryName, const std::string& formName, int startIndex, FieldDefTable& defs,
                    FieldTextTable& texts, int& error);

// Count, size, load: defs and texts re-created with the form's field count + 1 elements, then
// LoadFormFields from element 0. error as LoadFormFields gives it.
void LoadFormTables(const std::string& libraryName, const std::string& formName, FieldDefTable& defs,
                    FieldTextTable& texts, int& error);

// What LoadFormFields does with a block once read: elements from startIndex into defs, texts
// into rows startIndex + 1.., formulas compiled, record positions laid out. What does not fit
// the tables is left out.
void FillFormTables(const FormBlock& form, int startIndex, FieldDefTable& defs, FieldTextTable& texts);

// The last successful lookup is remembered (file name and key with the block's place), so
// loading the same form again skips the directory search. Tests that replace a library start
// afresh with this.
void ForgetFieldLibraryLookup();

}  // namespace forms
