#include "records/datacheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "console/strings.h"
#include "formmodel/lebytes.h"
#include "forms/formlib.h"
#include "forms/taly15io.h"
#include "platform/files.h"
#include "records/clients.h"
#include "records/employees.h"
#include "records/nameindex.h"
#include "records/recordscan.h"
#include "records/returnsfile.h"
#include "records/savejournal.h"
#include "records/timesheets.h"

namespace records {
namespace {

// The record files, with the form that stores each; length 0 is the form's record length.
struct RecordFileKind {
    const char* name;
    const char* form;
    int recordLength;
};
constexpr RecordFileKind kRecordFiles[] = {
    {"COMPINF.DBF", "COMPINF", 115}, {"FORMSEL.DB", "FORMSEL", 3},  {"RETNUM.DB", "RETNUM", 4},
    {"INVTERM.DB", "INVTERM", 37},   {"STATUS.DB", "STATUS", 37},   {"RETTYPE.DB", "RETTYPE", 18},
    {"STATUSCH.DB", "STATUSCH", 0},  {"CLIENT.DB", "CLIENT", kClientRecordLength},
    {"RETINP.DB", "RETINP", kReturnRecordLength}, {"TIMESH.DB", "TIMESH", kTimeSheetRecordLength},
    {"INVINP.DB", "INVINP", 262},    {"EMPLOY.DB", "EMPLOY", kEmployeeRecordLength},
    {"WORKCO.DB", "WORKCO", 26},     {"ERCODE.DBF", "", 25},
};

struct IndexFileKind {
    const char* name;
    const char* recordFile;
    IndexFileFormat format;
    IndexSource source;
};
// RETINP.NDX is the returns screen's list of clients by name.
constexpr IndexFileKind kIndexFiles[] = {
    {"CLIENT.NDX", "CLIENT.DB", kNameIndexFile, kClientIndexSource},
    {"RETINP.NDX", "CLIENT.DB", kReturnIndexFile, kClientIndexSource},
    {"TIMESH.NDX", "TIMESH.DB", kTimeSheetIndexFile, kTimeSheetIndexSource},
    {"EMPLOY.NDX", "EMPLOY.DB", kNameIndexFile, kEmployeeIndexSource},
};

constexpr RecordSlot kInvoiceReturnSlot{3, 4};
constexpr RecordSlot kSheetReturnSlot{static_cast<size_t>(kTimeSheetIndexSource.nameOffset), 4};
constexpr char kBilledMark = 'B';
// A damaged file could give thousands of lines of the same kind; the first ones tell enough.
constexpr size_t kProblemsShown = 20;

// The file's bytes, and file.present. Something of the name that the programs cannot use (a
// directory, a FIFO, a device, a link to nothing, a file that cannot be read) is present, holds
// nothing and is a problem, rather than being called absent.
std::optional<std::string> ReadWhole(CheckedFile& file) {
    file.present = false;
    std::string path;
    try {
        path = platform::ResolveDataPath(file.name);
    } catch (const platform::RuntimeError&) {
        return std::nullopt;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
    file.present = true;
    if (platform::DataFileExists(file.name)) {
        std::ifstream in(path, std::ios::binary);
        if (in) return std::string(std::istreambuf_iterator<char>(in), {});
        file.problems.push_back("cannot be read, so the programs cannot use it");
        return std::string();
    }
    const char* what = S_ISDIR(st.st_mode) ? "a directory" : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
                       : S_ISLNK(st.st_mode) ? "a link to no file" : "not a file";
    file.problems.push_back(std::string("is ") + what + ", which the programs refuse to open");
    return std::string();
}

class Problems {
public:
    explicit Problems(CheckedFile& file) : file_(file) {}
    ~Problems() {
        if (hidden_ > 0) file_.problems.push_back("... and " + std::to_string(hidden_) + " more of the kind");
    }
    void add(std::string text) {
        if (file_.problems.size() < kProblemsShown) file_.problems.push_back(std::move(text));
        else ++hidden_;
    }

private:
    CheckedFile& file_;
    int64_t hidden_ = 0;
};

struct LoadedRecords {
    int recordLength = 0;
    std::string bytes;  // whole records only
    int32_t count() const { return recordLength > 0 ? static_cast<int32_t>(bytes.size() / recordLength) : 0; }
    std::string_view record(int32_t n) const {
        return std::string_view(bytes).substr(static_cast<size_t>(n - 1) * recordLength, recordLength);
    }
};

// Texts of the files go to a terminal: shown printable.
std::string Quoted(std::string_view text) { return "\"" + console::Printable(TrimmedField(text)) + "\""; }

class DataCheck {
public:
    explicit DataCheck(const std::string& libraryName) : library_(libraryName) {}

    std::vector<CheckedFile> run() {
        for (const RecordFileKind& kind : kRecordFiles) checkRecordFile(kind);
        for (const IndexFileKind& kind : kIndexFiles) checkIndexFile(kind);
        checkBilling();
        if (platform::DataFileExists(kJournalFile)) {
            CheckedFile journal;
            journal.name = kJournalFile;
            journal.problems.push_back("a save was stopped half way; TALY15 finishes it when it next starts");
            files_.push_back(std::move(journal));
        }
        if (!libraryProblem_.empty()) {
            CheckedFile library;
        library.name = forms::FieldLibraryName(library_);
            library.problems.push_back(libraryProblem_);
            files_.push_back(std::move(library));
        }
        return std::move(files_);
    }

private:
    // The form's field table; nothing when the library cannot give it.
    std::optional<forms::FieldDefTable> formOf(const std::string& form) {
        forms::FieldDefTable defs;
        forms::FieldTextTable texts;
        int error = 0;
        forms::LoadFormTables(library_, form, defs, texts, error);
        // A form the library lacks is the program's own complaint when the screen opens.
        if (error == -1) libraryProblem_ = "cannot be read: notes positions are not checked";
        if (error != 0) return std::nullopt;
        return defs;
    }

    void checkRecordFile(const RecordFileKind& kind) {
        CheckedFile file;
        file.name = kind.name;
        std::optional<forms::FieldDefTable> defs;
        if (*kind.form != '\0' && platform::DataFileExists(kind.name)) defs = formOf(kind.form);
        int length = kind.recordLength;
        if (length == 0 && defs) length = defs->at(0).recordLength();
        const std::optional<std::string> bytes = ReadWhole(file);
        LoadedRecords& records = records_[kind.name];
        records.recordLength = length;
        file.unit = "records";
        const std::string base = std::string(kind.name).substr(0, std::string(kind.name).find('.'));
        if (file.present) {
            if (length <= 0) {
                file.unit = "bytes";
                file.count = static_cast<int64_t>(bytes->size());
                file.problems.push_back("record length unknown: the form " + std::string(kind.form) + " is not in the library");
            } else {
                const size_t whole = bytes->size() - bytes->size() % static_cast<size_t>(length);
                records.bytes = bytes->substr(0, whole);
                file.count = records.count();
                if (whole != bytes->size())
                    file.problems.push_back(std::to_string(bytes->size()) + " bytes: not whole " + std::to_string(length) +
                                            "-byte records, " + std::to_string(bytes->size() - whole) + " bytes left over");
            }
            if (platform::DataFileExists(base + ".SWP"))
                file.problems.push_back("a rebuild stopped while replacing it (" + base +
                                        ".SWP); the next run of TALY15-2 finishes it");
        }
        files_.push_back(std::move(file));
        if (defs && forms::FirstNotesField(*defs) != 0)
            checkNotes(base + ".NOT", (*defs)[static_cast<size_t>(forms::FirstNotesField(*defs))].recordPos() - 1,
                       kind.name, records);
    }

    void checkNotes(const std::string& name, int64_t offset, const std::string& recordFile, const LoadedRecords& records) {
        CheckedFile file;
        file.name = name;
        const std::optional<std::string> notes = ReadWhole(file);
        file.unit = "bytes";
        const std::string text = notes.value_or("");
        const auto notesLength = static_cast<int64_t>(text.size());
        file.count = notesLength;
        {
            Problems problems(file);
            if (offset >= 0 && offset + 4 <= records.recordLength) {
                for (int32_t n = 1; n <= records.count(); ++n) {
                    const std::string_view record = records.record(n);
                    const int64_t p = forms::GetInt32(reinterpret_cast<const uint8_t*>(record.data() + offset));
                    if (p == 0) continue;
                    // p is 1-based: a 2-byte length, then the text.
                    const std::string where = "record " + std::to_string(n) + " of " + recordFile +
                                              ": notes at " + std::to_string(p);
                    if (p < 1 || p + 1 > notesLength) {
                        problems.add(where + ", past the end of the " + std::to_string(notesLength) + " bytes");
                        continue;
                    }
                    const int64_t length =
                        forms::GetInt16(reinterpret_cast<const uint8_t*>(text.data() + static_cast<size_t>(p - 1)));
                    if (length < 0 || p + 1 + length > notesLength)
                        problems.add(where + " of " + std::to_string(length) + " bytes run past the end of the " +
                                     std::to_string(notesLength) + " bytes");
                }
            }
        }
        files_.push_back(std::move(file));
    }

    void checkIndexFile(const IndexFileKind& kind) {
        CheckedFile file;
        file.name = kind.name;
        const std::optional<std::string> bytes = ReadWhole(file);
        file.unit = "entries";
        if (!file.present) {
            files_.push_back(std::move(file));
            return;
        }
        const auto entryLength = static_cast<size_t>(kind.format.entryLength);
        file.count = static_cast<int64_t>(bytes->size() / entryLength);
        const LoadedRecords& records = records_[kind.recordFile];
        const int32_t count = records.count();
        {
            Problems problems(file);
            if (bytes->size() % entryLength != 0)
                problems.add(std::to_string(bytes->size()) + " bytes: not whole " + std::to_string(entryLength) +
                             "-byte entries");
            // Entries past the record count are what a longer index left behind: never read.
            const int32_t listed = static_cast<int32_t>(std::min<int64_t>(file.count, count));
            const size_t nameWidth = static_cast<size_t>(std::min(kind.format.nameWidth, kind.source.nameWidth));
            std::set<int32_t> named;
            for (int32_t i = 1; i <= listed; ++i) {
                const std::string_view entry = std::string_view(*bytes).substr(static_cast<size_t>(i - 1) * entryLength, entryLength);
                const int32_t record = forms::GetInt32(reinterpret_cast<const uint8_t*>(entry.data()));
                const std::string at = "entry " + std::to_string(i);
                if (record < 1 || record > count) {
                    problems.add(at + " names record " + std::to_string(record) + " of " + std::to_string(count));
                    continue;
                }
                if (!named.insert(record).second) {
                    problems.add(at + " names record " + std::to_string(record) + " a second time");
                    continue;
                }
                const std::string_view source = records.record(record);
                const auto codeAt = static_cast<size_t>(kind.source.codeOffset);
                const auto nameAt = static_cast<size_t>(kind.source.nameOffset);
                const std::string_view code = entry.substr(static_cast<size_t>(kind.format.codeOffset), kIndexCodeLength);
                const std::string_view name = entry.substr(static_cast<size_t>(kind.format.nameOffset), nameWidth);
                if (TrimmedField(code) != TrimmedField(source.substr(codeAt, kIndexCodeLength)) ||
                    TrimmedField(name) != TrimmedField(source.substr(nameAt, nameWidth)))
                    problems.add(at + " lists record " + std::to_string(record) + " as " + Quoted(code) + " " +
                                 Quoted(name) + ", the record holds " + Quoted(source.substr(codeAt, kIndexCodeLength)) +
                                 " " + Quoted(source.substr(nameAt, nameWidth)));
            }
            if (file.count < count)
                problems.add(std::to_string(count - file.count) + " of the " + std::to_string(count) + " records of " +
                             kind.recordFile + " are not in it");
        }
        files_.push_back(std::move(file));
    }

    CheckedFile& fileNamed(const std::string& name) {
        return *std::find_if(files_.begin(), files_.end(), [&](const CheckedFile& f) { return f.name == name; });
    }

    // Saving an invoice marks every time-sheet line of its return billed.
    void checkBilling() {
        const LoadedRecords& invoices = records_["INVINP.DB"];
        const LoadedRecords& sheets = records_["TIMESH.DB"];
        struct Lines {
            int32_t all = 0, billed = 0, firstBilled = 0;
        };
        std::map<std::string, Lines> lines;
        for (int32_t n = 1; n <= sheets.count(); ++n) {
            const std::string_view line = sheets.record(n);
            Lines& of = lines[std::string(TrimmedField(kSheetReturnSlot.of(line)))];
            ++of.all;
            if (line[kTimeSheetBilledAt] == kBilledMark) {
                ++of.billed;
                if (of.firstBilled == 0) of.firstBilled = n;
            }
        }
        std::set<std::string> invoiced;
        {
            Problems problems(fileNamed("INVINP.DB"));
            for (int32_t n = 1; n <= invoices.count(); ++n) {
                const std::string_view invoice = invoices.record(n);
                const std::string number(TrimmedField(kInvoiceReturnSlot.of(invoice)));
                invoiced.insert(number);
                if (number.empty() || IsDeleted(invoice)) continue;
                const auto it = lines.find(number);
                if (it != lines.end() && it->second.billed == 0)
                    problems.add("invoice " + std::to_string(n) + " bills return " + console::Printable(number) + ", whose " +
                                 std::to_string(it->second.all) + " time-sheet lines are not marked billed");
            }
        }
        Problems problems(fileNamed("TIMESH.DB"));
        for (const auto& [number, of] : lines)
            if (of.billed > 0 && !number.empty() && !invoiced.contains(number))
                problems.add(std::to_string(of.billed) + " lines of return " + console::Printable(number) + " (line " +
                             std::to_string(of.firstBilled) + " the first) are billed, and no invoice bills it");
    }

    std::string library_;
    std::string libraryProblem_;
    std::vector<CheckedFile> files_;
    std::map<std::string, LoadedRecords> records_;
};

}  // namespace

std::vector<CheckedFile> CheckDataFiles(const std::string& libraryName) { return DataCheck(libraryName).run(); }

bool DataAreSound(const std::vector<CheckedFile>& files) {
    return std::all_of(files.begin(), files.end(), [](const CheckedFile& f) { return f.problems.empty(); });
}

std::string DataCheckReport(const std::vector<CheckedFile>& files) {
    std::string out;
    size_t problems = 0;
    for (const CheckedFile& file : files) {
        std::string line = file.name;
        line.resize(std::max<size_t>(line.size() + 1, 12), ' ');
        if (file.unit.empty()) {
        } else if (!file.present) {
            line += "    absent";
        } else {
            std::string count = std::to_string(file.count);
            std::string unit = file.unit;
            // "1 record", "1 entry", "1 byte"
            if (file.count == 1) unit = unit == "entries" ? "entry" : unit.substr(0, unit.size() - 1);
            line += std::string(count.size() < 10 ? 10 - count.size() : 0, ' ') + count + " " + unit;
        }
        while (!line.empty() && line.back() == ' ') line.pop_back();
        out += line + "\n";
        for (const std::string& problem : file.problems) out += "    " + problem + "\n";
        problems += file.problems.size();
    }
    out += problems == 0 ? "No problems found.\n"
                         : std::to_string(problems) + (problems == 1 ? " problem" : " problems") + " found.\n";
    return out;
}

}  // namespace records
