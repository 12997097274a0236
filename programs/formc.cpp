// formc: compiles form sources into a library pair (and layout files), or turns a library pair
// back into form sources.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <iostream>

#include "designer/compiler.h"
#include "designer/toolfiles.h"
#include "programs/options.h"

namespace fs = std::filesystem;

namespace {

int Usage(const std::string& problem) { return programs::UsageError(problem, programs::kFormCompilerText); }

void Report(const std::vector<designer::Diagnostic>& diagnostics) {
    for (const auto& d : diagnostics) std::cerr << designer::FormatDiagnostic(d) << "\n";
}

// Sources are read and parsed to the last one even after a failure, and the forms that did parse
// are still compiled, so one run reports as many problems as it can. Output waits until all of it
// has succeeded: with one bad source out of three, the status is 1 and no file is written.
int Compile(const fs::path& outDir, const std::string& name, const std::vector<std::string>& sources) {
    std::vector<designer::FormSource> forms;
    std::vector<designer::Diagnostic> diagnostics;
    bool ok = true;
    for (const auto& source : sources) {
        std::string text;
        if (!designer::ReadWholeFile(source, text)) {
            diagnostics.push_back({source, 0, "cannot be read"});
            ok = false;
            continue;
        }
        designer::FormSource form;
        if (designer::ParseFormSource(text, source, form, diagnostics)) forms.push_back(std::move(form));
        else ok = false;
    }
    designer::LibraryFiles files;
    // The call stands before "&& ok" so that it runs, and adds its diagnostics, even when a source
    // has already failed.
    ok = designer::CompileLibrary(std::move(forms), files, diagnostics) && ok;
    Report(diagnostics);
    if (!ok) return 1;
    fs::create_directories(outDir);
    // The .QFL is not tried once the .QSL has failed, whereas the loop below tries each layout
    // whatever happened before it.
    bool written = designer::WriteWholeFile(outDir / (name + ".QSL"), files.screenLibrary, "formc") &&
                   designer::WriteWholeFile(outDir / (name + ".QFL"), files.fieldLibrary, "formc");
    for (const auto& [file, bytes] : files.layouts) written = designer::WriteWholeFile(outDir / file, bytes, "formc") && written;
    return written ? 0 : 1;
}

// Stricter than Compile, which goes by the results returned to it: here a single diagnostic of
// whatever kind stops the image. That includes the one for an unreadable source, which leaves the
// form empty.
int Image(const fs::path& output, const std::string& source) {
    std::string text;
    std::vector<designer::Diagnostic> diagnostics;
    designer::FormSource form;
    if (!designer::ReadWholeFile(source, text)) diagnostics.push_back({source, 0, "cannot be read"});
    else if (designer::ParseFormSource(text, source, form, diagnostics)) designer::CheckForm(form, diagnostics);
    Report(diagnostics);
    if (!diagnostics.empty()) return 1;
    // A bare file name has an empty parent path, which names no directory to make.
    if (output.has_parent_path()) fs::create_directories(output.parent_path());
    return designer::WriteWholeFile(output, designer::ScreenImageFile(form), "formc") ? 0 : 1;
}

int Decompile(const fs::path& outDir, std::string library) {
    // The library may be given with or without an extension: data/TALY15.QSL and data/TALY15 both
    // end as data/TALY15. The cut is at the first dot of the last path component, so A.B.QSL gives
    // A, and dots in directory names do not count.
    if (const size_t dot = fs::path(library).filename().string().find('.'); dot != std::string::npos)
        library = (fs::path(library).parent_path() / fs::path(library).filename().string().substr(0, dot)).string();
    std::string screens, fields;
    if (!designer::ReadWholeFile(library + ".QSL", screens) || !designer::ReadWholeFile(library + ".QFL", fields)) {
        std::cerr << "formc: " << library << ".QSL and .QFL cannot both be read\n";
        return 1;
    }
    std::vector<designer::FormSource> forms;
    std::vector<designer::Diagnostic> diagnostics;
    // A false result does not end the run: the forms that came out are still checked and written,
    // and the status is 1 at the end.
    bool ok = designer::DecompileLibrary(screens, fields, forms, diagnostics);
    const fs::path libraryDir = fs::path(library).parent_path();
    for (auto& form : forms) {
        std::string layout;
        const bool plainName = std::all_of(form.name.begin(), form.name.end(),
                                           [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
        // The name is tested first because it becomes part of a path. An .AFF beside the library
        // is what marks the form as having a layout; different bytes are reported but leave that
        // mark as it is.
        if (plainName && designer::ReadWholeFile(libraryDir / (form.name + ".AFF"), layout)) {
            form.layout = true;
            if (layout != designer::LayoutFile(form))
                diagnostics.push_back({form.name, 0, form.name + ".AFF differs from the layout the form gives"});
        }
    }
    // Compiling the sources again must give the same bytes.
    designer::LibraryFiles again;
    // The forms are passed without std::move because the sources are written from them further
    // down.
    if (designer::CompileLibrary(forms, again, diagnostics) &&
        (again.screenLibrary != screens || again.fieldLibrary != fields))
        diagnostics.push_back({library, 0, "the sources do not compile back to the same bytes"});
    Report(diagnostics);
    fs::create_directories(outDir);
    for (const auto& form : forms) {
        // Names come from the library file: only letters, digits, "-" and "_" reach the file name.
        std::string file = form.name;
        // "TIME SHEET" becomes time_sheet.form. Taking each byte as unsigned char matters, since
        // the character functions do not accept the negative values a plain char can hold.
        std::transform(file.begin(), file.end(), file.begin(), [](unsigned char c) {
            return std::isalnum(c) || c == '-' ? static_cast<char>(std::tolower(c)) : '_';
        });
        ok = designer::WriteWholeFile(outDir / (file + ".form"), designer::WriteFormSource(form), "formc") && ok;
    }
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (auto status = programs::AnswerStandardOptions(argc, argv, programs::kFormCompilerText, programs::Arguments::Own)) return *status;
    if (argc < 2) return Usage("compile, decompile or image is missing");
    const std::string command = argv[1];
    fs::path outDir = ".";
    bool outGiven = false;
    std::string name = "TALY15";
    std::vector<std::string> rest;
    // The options may stand before, between or after the names, and a repeated one replaces the
    // earlier value. For image, -o names a file and not a directory, so outGiven tells a given
    // output from the default ".".
    for (int i = 2; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "-o" || arg == "-n") && i + 1 < argc) {
            if (arg == "-o") {
                outDir = argv[++i];
                outGiven = true;
            } else {
                name = argv[++i];
            }
        } else {
            rest.push_back(arg);
        }
    }
    if (command == "compile") return Compile(outDir, name, rest);
    if (command == "image" && rest.size() == 1 && outGiven) return Image(outDir, rest[0]);
    if (command == "decompile" && rest.size() == 1) return Decompile(outDir, rest[0]);
    if (command != "compile" && command != "image" && command != "decompile") return Usage("unknown command \"" + command + "\"");
    return Usage(command == "image" ? "image needs -o FILE and one SOURCE" : "decompile needs one LIBRARY");
}
