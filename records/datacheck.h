#pragma once
// The data check: every data file of the current directory looked at without changing anything
// (files are only opened for reading, no lock is taken, nothing is created). Record files are
// whole records; notes positions name whole slots of their notes file; each index names the
// records of its record file, each once, under their own code and name; every invoice has its
// time-sheet lines billed and every billed line an invoice; no rebuild is left half done.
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
};

// The files in a fixed order, each with what is wrong with it. libraryName is the form library
// whose forms say where the notes positions stand and how long a status-change record is.
std::vector<CheckedFile> CheckDataFiles(const std::string& libraryName);

bool DataAreSound(const std::vector<CheckedFile>& files);

// One line per file ("CLIENT.DB      12 records"), each problem indented below its file, and a
// last line saying whether anything is wrong.
std::string DataCheckReport(const std::vector<CheckedFile>& files);

}  // namespace records
