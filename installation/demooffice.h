#pragma once
// The demo office: a believable small practice for trying the program, made through the forms
// of the built library and the same from one seed to the next.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace installation {

struct DemoCounts {
    int clients = 40;          // live ones; two deleted clients come on top
    int employees = 5;
    int returns = 60;          // live ones; two deleted returns come on top
    int timeSheetLines = 400;  // live ones; four deleted lines come on top
    int invoices = 30;         // live ones; one deleted invoice comes on top
};

// The files the demo office writes; it writes none of them into a directory holding one.
std::vector<std::string> DemoFileNames();

// Writes the demo office into the directory DIR, which must exist, from the field library (the bytes of TALY15.QFL), its code
// tables being the starter tables. All or nothing: false, with the reason in `problem` and no
// file written, when DIR holds one of its files already or a write fails.
bool MakeDemoOffice(const std::string& fieldLibrary, const std::filesystem::path& dir, uint64_t seed,
                    std::string& problem, const DemoCounts& counts = {});

}  // namespace installation
