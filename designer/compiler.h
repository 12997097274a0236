#pragma once
// Form sources to the screen library, the field library and the rebuild's layout files, and
// library pairs back to form sources.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "designer/formsource.h"

namespace designer {

struct LibraryFiles {
    std::string screenLibrary;  // ".QSL"
    std::string fieldLibrary;   // ".QFL"
    std::vector<std::pair<std::string, std::string>> layouts;  // "NAME.AFF" and its bytes
};

// What would make a broken library: fields outside the window, duplicate names, formulas
// naming no field, a record length other than the declared one, an unusable layout.
bool CheckForm(const FormSource& form, std::vector<Diagnostic>& diagnostics);

// Checks every form; builds the files only when no check failed. Forms are stored in name order.
bool CompileLibrary(std::vector<FormSource> forms, LibraryFiles& files, std::vector<Diagnostic>& diagnostics);

// The layout file of a form: the fields after its deletion mark (field 1).
std::string LayoutFile(const FormSource& form);

// The form's screen alone as a stored screen image file (header, window, run-encoded cells), as
// a program that paints a whole screen from one file loads it.
std::string ScreenImageFile(const FormSource& form);

// Every form of the screen library with its fields, help texts and formulas from the field
// library. Forms that cannot be read back whole are reported and left out.
bool DecompileLibrary(std::string_view screenLibrary, std::string_view fieldLibrary, std::vector<FormSource>& forms,
                      std::vector<Diagnostic>& diagnostics);

}  // namespace designer
