#pragma once
// TALY15's start-up: mouse, display, colour scheme, the form working set, the error handler
// and the check for the form library. The main screen and the menu loop follow from here.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formmodel/form.h"
#include "menus/screensetup.h"
#include "records/nameindex.h"

namespace shell {

inline constexpr std::string_view kLibraryName = "TALY15.QSL";
inline constexpr std::string_view kLibraryMissing = " There Was a Problem With The Application Library";

// Everything the program keeps from start-up to Quit.
struct Taly15 {
    menus::ScreenSetup setup;
    std::string commandLine;  // upper-cased
    std::string libraryName{kLibraryName};
    // The form working set shared by all actions.
    std::string formName;
    forms::FieldTextTable texts;
    forms::FieldDefTable defs;
    forms::FormEditState editState;
    int32_t recordCount = 0;
    int32_t currentRecord = 0;
    std::vector<records::IndexEntry> lookupA, lookupB;  // the shared lookup lists
};

// The arguments joined by blanks and upper-cased, as the runtime's COMMAND$.
std::string CommandLine(int argc, const char* const* argv);
// Colour for display codes 3 and 5..11, unless "/B" stands anywhere in the command line.
bool WantsColour(int adapter, std::string_view commandLine);

// Start-up steps up to the library check, on the installed machine. False when the program is to
// end: the library is missing and its message is on the screen.
bool StartUp(Taly15& program, int argc, const char* const* argv);

// The form library is not in the data directory: what the program's frame tells the user on the
// plain terminal once the library message has been shown, before it ends with status 1.
class LibraryMissing : public std::runtime_error {
public:
    explicit LibraryMissing(const std::string& directory)
        : std::runtime_error("the form library " + std::string(kLibraryName) + " was not found in " + directory) {}
};

// After a restore, the data files are taken up as at start: a save that a restored journal holds
// is finished and the restored settings are put in force.
void TakeUpDataFiles();

// The program: start-up, the settings, then the main screen. Returns the exit status; throws
// LibraryMissing.
int RunTaly15(int argc, const char* const* argv);

}  // namespace shell
