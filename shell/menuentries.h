#pragma once
// What the entries of the menu bar run: a form screen over its record file, or a command.
// A new screen is one more row of the screen table.
#include <cstdint>
#include <string>

#include "forms/formscreen.h"
#include "menus/screensetup.h"

namespace shell {

// The form's name + ".DB", or + ".DBF"; None: the screen loads its own form and opens no file.
enum class RecordFile { Db, Dbf, None };

struct ScreenEntry {
    int16_t menu, item;
    const char* form;
    RecordFile file;
    // The screen's own loop, on the form the action frame has opened.
    void (*screen)(forms::FormScreen& screen);
    bool changesCompanyPanel = false;  // the main screen's panel is drawn again after it
};

// The commands of "File Maintance", run with every file closed on a cleared screen.
struct CommandEntry {
    int16_t menu, item;
    void (*run)(const std::string& libraryFile, const menus::ScreenSetup& setup);
    bool replacesDataFiles = false;  // the data files are read afresh after it, as at start-up
};

// The row for the entry, or nullptr.
const ScreenEntry* FindScreenEntry(int menu, int item);
const CommandEntry* FindCommandEntry(int menu, int item);

}  // namespace shell
