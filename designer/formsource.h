#pragma once
// A form as its designer writes it: one UTF-8 text file per form, with the screen drawn as the
// glyphs it shows beside a grid of palette letters, a table of fields, and help texts and
// formulas by field name. Read into, and written from, the bytes the libraries hold.
#include <string>
#include <string_view>
#include <vector>

#include "forms/formfile.h"
#include "formmodel/form.h"

namespace designer {

struct Diagnostic {
    std::string file;
    int line = 0;  // 0: the file as a whole
    std::string message;
};
std::string FormatDiagnostic(const Diagnostic& diagnostic);  // "file:line: message"

struct SourceField {
    forms::FieldDef def;  // record position left 0: the compiler lays the record out
    std::string help;     // CP437
    std::string formula;  // CP437, with field names as written
    int line = 0;
};

struct FormSource {
    std::string file;  // for diagnostics
    int line = 0;      // of the "form" line
    std::string name;  // CP437, 1..8 characters
    int effect = 0;
    int rows = 25;
    forms::ScreenImage image;  // window and its width × height cells
    std::vector<SourceField> fields;
    int declaredRecordLength = 0;  // "record": 0 when not declared
    bool layout = false;           // also write the rebuild's layout file NAME.AFF
};

// False when the text could not be read as a form; every fault found is added to diagnostics.
bool ParseFormSource(std::string_view text, const std::string& fileName, FormSource& form,
                     std::vector<Diagnostic>& diagnostics);
std::string WriteFormSource(const FormSource& form);

// Bytes a type always occupies in the record, 0 for the types whose length the form sets
// (texts, buttons); the type of an Indirect is the one in its extra word.
int FixedRecordLength(int fieldType);
// The limits a field gets when its source leaves them out.
double DefaultLowLimit(int fieldType);
double DefaultHighLimit(int fieldType);
// The type whose length and limits apply: the extra word of an Indirect, else the type.
int LayoutType(const forms::FieldDef& def);

}  // namespace designer
