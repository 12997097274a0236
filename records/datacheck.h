#pragma once
// The data check: every data file of the current directory looked at without changing anything
// (files are only opened for reading, no lock is taken, nothing is created). Record files are
// whole records; notes positions name whole slots of their notes file; every invoice has its
// time-sheet lines billed and every billed line an invoice; no rebuild is left half done; the
// layouts are ones the rebuild takes; nothing stands where a program must write a file.
// Problems are damage and lost consistency, what a program would refuse or get wrong. Notes are
// what the programs put right themselves: an index that lags its records (its screen rewrites
// it when it opens), a save that a crash stopped (completed at the next start: the check looks
// at the records as they will stand then), a conversion waiting for the next rebuild.
#include <cstdint>
#include <string>
#include <vector>

namespace records {

struct CheckedFile {
    std::string name;
    bool present = false;
    std::string unit;     // "records", "entries" or "bytes"
    int64_t count = 0;    // of that unit
    std::vector<std::string> problems;
    std::vector<std::string> notes;
};

// The files in a fixed order, each with what is wrong with it. libraryName is the form library
// whose forms say where the notes positions stand and how long a status-change record is.
std::vector<CheckedFile> CheckDataFiles(const std::string& libraryName);

bool DataAreSound(const std::vector<CheckedFile>& files);

// One line per file ("CLIENT.DB      12 records"), each problem and note indented below its
// file, and a last line saying whether anything is wrong.
std::string DataCheckReport(const std::vector<CheckedFile>& files);

}  // namespace records
