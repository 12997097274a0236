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
#include "forms/formfile.h"
#include "forms/formlib.h"
#include "formmodel/fieldconvert.h"

namespace fs = std::filesystem;

namespace {

// std::getline gives no empty part after a final separator, so that part is added by hand: "A||"
// gives "A", "" and "", three columns.
std::vector<std::string> Split(const std::string& line, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(line);
    while (std::getline(in, part, separator)) parts.push_back(part);
    if (!line.empty() && line.back() == separator) parts.emplace_back();
    return parts;
}

// One table description and the form it is written through. The constructor loads the form,
// build() then reads the lines and makes the records; ok_ carries a failure from one to the other.
class Table {
public:
    Table(const std::string& fieldLibrary, const fs::path& source) : source_(source) {
        const std::string file = source.filename().string();
        // For "WORKCO.DB.txt" output_ is "WORKCO.DB", and the text before its first dot, "WORKCO",
        // names the form.
        output_ = file.substr(0, file.size() - 4);  // without ".txt"
        form_ = output_.substr(0, output_.find('.'));
        forms::MemorySource library(fieldLibrary);
        forms::FieldBlock block;
        if (forms::FindFieldBlock(library, forms::FieldKey(form_), block) != 0) {
            fail(0, "the library has no form " + form_);
            return;
        }
        const forms::FormBlock data = forms::ReadFormBlock(library, block);
        defs_.assign(data.elements.size(), forms::FieldDef{});
        texts_.assign(data.elements.size(), forms::FieldText{});
        forms::FillFormTables(data, 0, defs_, texts_);
    }

    const std::string& output() const { return output_; }

    // The records of the description; false (with the faults reported) when one does not fit.
    bool build(std::string& bytes) {
        std::string text;
        if (ok_ && !designer::ReadWholeFile(source_, text)) fail(0, "cannot be read");
        // The numbers from the "fields" lines, in column order: values[i] goes to field
        // columns[i].
        std::vector<int> columns;
        std::istringstream lines(text);
        std::string line;
        for (int number = 1; ok_ && std::getline(lines, line); ++number) {
            // A file with CR LF line ends can leave the CR on the line, where it would count as
            // part of the last column.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line.empty() || line.front() == '#') continue;
            if (line.rfind("fields ", 0) == 0) {
                std::istringstream words(line.substr(7));
                // Reading stops at the first word that is not a number. Numbers add up over
                // several such lines: "fields 2 3" and later "fields 5" make three columns.
                for (int field = 0; words >> field;) columns.push_back(field);
                for (const int field : columns)
                    if (field < 1 || static_cast<size_t>(field) >= defs_.size()) fail(number, "no field " + std::to_string(field));
                continue;
            }
            const std::vector<std::string> values = Split(line, '|');
            // This also stops a record line that comes before any "fields" line, as columns is
            // still empty then.
            if (values.size() != columns.size()) {
                fail(number, "has " + std::to_string(values.size()) + " columns, not " + std::to_string(columns.size()));
                break;
            }
            // record() may call fail(); the loop test then ends the reading, and main() drops the
            // bytes.
            bytes += record(number, columns, values);
        }
        return ok_;
    }

private:
    // Goes on through the fields after a fault, so one bad line can report several.
    std::string record(int number, const std::vector<int>& columns, const std::vector<std::string>& values) {
        // texts_ serves all records of the table, so the buffer and the texts must both be emptied
        // for each.
        forms::RecordBuffer(texts_).assign(static_cast<size_t>(defs_[0].recordLength()), ' ');
        for (size_t k = 1; k < defs_.size(); ++k) texts_[k].value.clear();
        for (size_t i = 0; i < columns.size(); ++i) {
            const forms::FieldDef& def = defs_[static_cast<size_t>(columns[i])];
            if (values[i].size() > static_cast<size_t>(def.width()))
                fail(number, "\"" + values[i] + "\" is wider than field " + std::to_string(columns[i]));
            texts_[static_cast<size_t>(columns[i])].value = values[i];
        }
        std::string& buffer = forms::RecordBuffer(texts_);
        for (size_t k = 1; k < defs_.size(); ++k) {
            // A record without notes holds position 0, not blanks.
            if (forms::EffectiveType(defs_[k]) == forms::FieldType::Notes) {
                // recordPos() counts from 1, the buffer from 0.
                const size_t at = static_cast<size_t>(defs_[k].recordPos() - 1);
                if (at + 4 <= buffer.size()) buffer.replace(at, 4, 4, '\0');
                continue;
            }
            // Fields that no column fills become blanks of full width here.
            texts_[k].value.resize(static_cast<size_t>(std::max(defs_[k].width(), 0)), ' ');
            int error = 0;
            forms::StoreField(static_cast<int>(k), texts_, defs_, error);
            if (error != forms::kStored) fail(number, "field " + std::to_string(k) + " refuses its text");
        }
        return buffer;
    }

    void fail(int line, const std::string& message) {
        std::cerr << source_.string() << (line > 0 ? ":" + std::to_string(line) : std::string()) << ": " << message << "\n";
        ok_ = false;
    }

    fs::path source_;
    std::string output_, form_;
    forms::FieldDefTable defs_;
    forms::FieldTextTable texts_;
    bool ok_ = true;
};

}  // namespace

// Exit code 2 means wrong usage, 1 that the library or at least one table failed, 0 that all were
// written.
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
        // A faulty table gets no output file, but the tables after it are still made.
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
