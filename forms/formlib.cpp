/*
 * Turns one form's block of a field library into the tables a form is edited with. Loading runs
 * from a name lookup through a raw FormBlock to filled definition and text rows, with formulas
 * compiled and record positions laid out last. Counting and loading each open the library for
 * themselves, and a single remembered lookup, kept with the run's state, saves the second
 * directory search. The library is closed again before the tables are filled.
 */
#include "forms/formlib.h"

#include <array>
#include <optional>

#include "console/dosfiles.h"
#include "fields/qscalc.h"
#include "forms/formfile.h"
#include "platform/runstate.h"

namespace forms {

std::string FieldLibraryName(const std::string& libraryName) {
    // The first dot of the file's own name: a folder such as "build.1/" keeps its name.
    const size_t slash = libraryName.rfind('/');
    const size_t dot = libraryName.find('.', slash == std::string::npos ? 0 : slash + 1);
    return dot == std::string::npos ? libraryName + ".QFL" : libraryName.substr(0, dot + 1) + "QFL";
}

namespace {

struct Lookup {
    bool valid = false;
    std::string file;
    std::array<char, 8> key{};
    FieldBlock block;
};

Lookup& LastLookup() { return platform::run().part<Lookup>(); }

// The open field library and the place of the form's block in it.
class FieldLibrary {
public:
    FieldLibrary(const std::string& libraryName, const std::string& formName) {
        const std::string file = FieldLibraryName(libraryName);
        // Leaving early keeps error_ at -1 and library_ empty, so source() may be called only
        // after error() has given 0.
        if (console::FileExists(file) == 0) return;
        console::OpenFileReadOnly(file, handle_);
        if (handle_ < 0) return;
        library_.emplace(handle_);
        const auto key = FieldKey(formName);
        Lookup& last = LastLookup();
        // A hit skips only the directory search; the file is still opened, because the block
        // itself is read from it.
        if (last.valid && last.file == file && last.key == key) {
            block_ = last.block;
            error_ = 0;
            return;
        }
        error_ = FindFieldBlock(*library_, key, block_);
        // Only a found form is remembered; a failed search leaves the earlier lookup in place.
        if (error_ == 0) last = {true, file, key, block_};
    }
    ~FieldLibrary() {
        if (handle_ >= 0) console::CloseFile(handle_);
    }
    // A copy would close the same handle a second time.
    FieldLibrary(const FieldLibrary&) = delete;
    FieldLibrary& operator=(const FieldLibrary&) = delete;

    int error() const { return error_; }  // 0 found, -1 no library, 1 no such form
    ByteSource& source() { return *library_; }
    const FieldBlock& block() const { return block_; }

private:
    int handle_ = -1;
    int error_ = -1;
    std::optional<LibraryFile> library_;
    FieldBlock block_;
};

}  // namespace

void ForgetFieldLibraryLookup() { LastLookup() = Lookup{}; }

int CountFormFields(const std::string& libraryName, const std::string& formName) {
    FieldLibrary library(libraryName, formName);
    return library.error() == 0 ? ReadFieldCount(library.source(), library.block()) : 0;
}

void LoadFormTables(const std::string& libraryName, const std::string& formName, FieldDefTable& defs,
                    FieldTextTable& texts, int& error) {
    const int count = CountFormFields(libraryName, formName);
    // One element more than the fields, for the header at 0: 5 fields give elements 0 to 5, and a
    // missing form leaves one blank element.
    defs.assign(static_cast<size_t>(count) + 1, FieldDef{});
    texts.assign(static_cast<size_t>(count) + 1, FieldText{});
    LoadFormFields(libraryName, formName, 0, defs, texts, error);
}

void LoadFormFields(const std::string& libraryName, const std::string& formName, int startIndex, FieldDefTable& defs,
                    FieldTextTable& texts, int& error) {
    FormBlock form;
    {
        FieldLibrary library(libraryName, formName);
        error = library.error();
        if (error != 0) return;
        form = ReadFormBlock(library.source(), library.block());
    }
    FillFormTables(form, startIndex, defs, texts);
}

void FillFormTables(const FormBlock& form, int startIndex, FieldDefTable& defs, FieldTextTable& texts) {
    if (startIndex < 0) return;
    const auto start = static_cast<size_t>(startIndex);
    for (size_t i = 0; i < form.elements.size() && start + i < defs.size(); ++i) defs[start + i] = form.elements[i];
    // Row k belongs to field k, while the block's lists count from 0, hence k - 1. Row startIndex
    // itself gets no text.
    for (size_t k = 1; k <= form.help.size() && start + k < texts.size(); ++k) {
        texts[start + k].help = form.help[k - 1];
        std::string formula = form.formulas[k - 1];
        // The formula is compiled against defs, so the definitions must be copied in before this
        // loop.
        if (!formula.empty()) fields::CompileFormula(formula, defs);
        texts[start + k].formula = std::move(formula);
    }
    ComputeRecordPositions(defs, startIndex);
}

}  // namespace forms
