// starterdata: the code tables a new data directory starts with, written through the forms of
// the built library so that every record has exactly the layout its screen reads.
//
// usage: starterdata LIBRARY OUTDIR TABLE...
// A table description is named after the file it makes ("WORKCO.DB.txt" makes WORKCO.DB with
// the form WORKCO). Its lines: "fields 2 3" names the fields the columns fill, then one record
// a line with the column texts separated by "|". Fields not named stay blank; "#" starts a
// comment line.
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "designer/toolfiles.h"
#include "forms/formlib.h"
#include "installation/formrecords.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!line.empty() && line.back() == separator) parts.emplace_back();
    return parts;
}

class Table {
public:
    Table(const std::string& fieldLibrary, const fs::path& source)
        : source_(source), output_(source.filename().string().substr(0, source.filename().string().size() - 4)),
          form_(fieldLibrary, output_.substr(0, output_.find('.'))) {
        if (!form_.problem().empty()) fail(0, form_.problem());
    }

    const std::string& output() const { return output_; }

    // The records of the description; false (with the faults reported) when one does not fit.
    bool build(std::string& bytes) {
        std::string text;
        if (ok_ && !designer::ReadWholeFile(source_, text)) fail(0, "cannot be read");
        std::vector<int> columns;
        std::istringstream lines(text);
        std::string line;
        for (int number = 1; ok_ && std::getline(lines, line); ++number) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line.front() == '#') continue;
            if (line.rfind("fields ", 0) == 0) {
                std::istringstream words(line.substr(7));
                for (int field = 0; words >> field;) columns.push_back(field);
                for (const int field : columns)
                    if (field < 1 || field > form_.fieldCount()) fail(number, "no field " + std::to_string(field));
                continue;
            }
            const std::vector<std::string> values = Split(line, '|');
            if (values.size() != columns.size()) {
                fail(number, "has " + std::to_string(values.size()) + " columns, not " + std::to_string(columns.size()));
                break;
            }
            std::vector<std::pair<int, std::string>> fields;
            for (size_t i = 0; i < columns.size(); ++i) fields.emplace_back(columns[i], values[i]);
            std::string record, problem;
            if (form_.record(fields, record, problem)) bytes += record;
            else fail(number, problem);
        }
        return ok_;
    }

private:
    void fail(int line, const std::string& message) {
        std::cerr << source_.string() << (line > 0 ? ":" + std::to_string(line) : std::string()) << ": " << message << "\n";
        ok_ = false;
    }

    fs::path source_;
    std::string output_;
    installation::FormRecords form_;
    bool ok_ = true;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: starterdata LIBRARY OUTDIR TABLE...\n";
        return 2;
    }
    std::string fieldLibrary;
    if (!designer::ReadWholeFile(forms::FieldLibraryName(argv[1]), fieldLibrary)) {
        std::cerr << "starterdata: " << forms::FieldLibraryName(argv[1]) << " cannot be read\n";
        return 1;
    }
    const fs::path outDir = argv[2];
    fs::create_directories(outDir);
    bool ok = true;
    for (int i = 3; i < argc; ++i) {
        Table table(fieldLibrary, argv[i]);
        std::string bytes;
        if (!table.build(bytes)) {
            ok = false;
            continue;
        }
        if (!designer::WriteWholeFile(outDir / table.output(), bytes, "starterdata")) {
            std::cerr << "starterdata: " << (outDir / table.output()).string() << " cannot be written\n";
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
