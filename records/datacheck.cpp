#include "records/datacheck.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string_view>

#include "console/dosfiles.h"
#include "console/layouts.h"
#include "console/strings.h"
#include "datafiles/companyfile.h"
#include "datafiles/errorlogfile.h"
#include "datafiles/invoicefile.h"
#include "datafiles/layoutchoicefile.h"
#include "datafiles/returnfile.h"
#include "datafiles/returnnumberfile.h"
#include "datafiles/returntypefile.h"
#include "datafiles/statuschangefile.h"
#include "datafiles/statusfile.h"
#include "datafiles/termsfile.h"
#include "datafiles/workcodefile.h"
#include "formmodel/lebytes.h"
#include "forms/formlib.h"
#include "forms/savejournal.h"
#include "forms/taly15io.h"
#include "platform/dirlock.h"
#include "platform/files.h"
#include "records/clients.h"
#include "records/employees.h"
#include "records/indexfiles.h"
#include "records/nameindex.h"
#include "records/recordfile.h"
#include "records/timesheets.h"

namespace records {
namespace {

// The record files, with the form that stores each; length 0 is the form's record length.
// The rebuild goes through the files with a layout (BASE.AFF).
struct RecordFileKind {
    const char* name;
    const char* form;
    int recordLength;
    bool layout = false;
};
constexpr RecordFileKind kRecordFiles[] = {
    {kCompanyFile, kCompanyForm, kCompanyRecordLength},
    {kLayoutChoiceFile, kLayoutChoiceForm, kLayoutChoiceRecordLength},
    {kReturnNumberFile, kReturnNumberForm, kReturnNumberLength},
    {kTermsFile, kTermsForm, kTermsRecordLength},
    {kStatusFile, kStatusForm, kStatusRecordLength},
    {kReturnTypeFile, kReturnTypeForm, kReturnTypeRecordLength},
    {kStatusChangeFile, kStatusChangeForm, 0},
    {kClientFile, kClientForm, kClientRecordLength},
    {kReturnFile, kReturnForm, kReturnRecordLength, true},
    {kTimeSheetFile, kTimeSheetForm, kTimeSheetRecordLength, true},
    {kInvoiceFile, kInvoiceForm, kInvoiceRecordLength, true},
    {kEmployeeFile, kEmployeeForm, kEmployeeRecordLength, true},
    {kWorkCodeFile, kWorkCodeForm, kWorkCodeRecordLength},
    {kErrorLogFile, "", kErrorLogRecordLength},
};
// A damaged file could give thousands of lines of the same kind; the first ones tell enough.
constexpr size_t kProblemsShown = 20;

// What stands under the name when it is there and no file the programs can use ("a
// directory", "a FIFO", "a device", "a link to no file"); nothing when it is absent or a file.
std::optional<std::string> NoFileUnder(const std::string& name) {
    std::string path;
    try {
        path = platform::ResolveDataPath(name);
    } catch (const platform::RuntimeError&) {
        return std::nullopt;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || platform::DataFileExists(name)) return std::nullopt;
    return S_ISDIR(st.st_mode) ? "a directory" : S_ISFIFO(st.st_mode) ? "a FIFO"
           : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "a device"
           : S_ISLNK(st.st_mode) ? "a link to no file" : "not a file";
}

constexpr std::string_view kRefused = "which the programs refuse to open";

// The file opened for reading, and file.present. Something of the name that the programs
// cannot use (a directory, a FIFO, a device, a link to nothing, a file that cannot be read) is
// present, holds nothing and is a problem, rather than being called absent; `refused` says
// what follows. Nothing when the file is absent or holds nothing to read.
std::unique_ptr<platform::ReadOnlyFile> Opened(CheckedFile& file, std::string_view refused = kRefused) {
    file.present = false;
    if (const auto what = NoFileUnder(file.name)) {
        file.present = true;
        file.problems.push_back("is " + *what + ", " + std::string(refused));
        return nullptr;
    }
    if (!platform::DataFileExists(file.name)) return nullptr;
    file.present = true;
    try {
        return std::make_unique<platform::ReadOnlyFile>(file.name);
    } catch (const platform::RuntimeError&) {
        file.problems.push_back("cannot be read, so the programs cannot use it");
        return nullptr;
    }
}

// The bytes at any place of an open file, read a block at a time, so that places that come in
// order cost one read a block.
class BlockReader {
public:
    explicit BlockReader(int fileNumber) : fileNumber_(fileNumber) {}
    // Up to size bytes from the 0-based offset; fewer at the end of the file.
    std::string_view at(int64_t offset, int64_t size) {
        if (offset < start_ || offset + size > start_ + static_cast<int64_t>(block_.size())) {
            start_ = offset;
            platform::files().readBlock(fileNumber_, offset, std::max(size, kScanBlockBytes), block_);
        }
        return std::string_view(block_).substr(static_cast<size_t>(offset - start_), static_cast<size_t>(size));
    }

private:
    int fileNumber_;
    int64_t start_ = 0;
    std::string block_;
};

std::string UpperCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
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

// A record file's whole records as the check looks at them: read in blocks when they are
// looked through, with the records a stopped save gives them in place of those it changes and
// after the last. Nothing of the file is kept.
class CheckedRecords {
public:
    int recordLength = 0;

    // The file's whole records from now on (none when it cannot be read).
    void take(std::string name, int32_t stored) {
        name_ = std::move(name);
        stored_ = stored;
    }
    int32_t count() const { return stored_ + static_cast<int32_t>(appended_); }

    // visit(number, bytes) for records 1..count in order; visit returns false to end early.
    template <typename Visit>
    void each(Visit&& visit) const {
        bool going = true;
        if (stored_ > 0) {
            const platform::ReadOnlyFile file(name_);
            ScanRecords(file.number(), recordLength, stored_, [&](int32_t number, std::string_view record) {
                const auto journaled = journaled_.find(number);
                going = visit(number, journaled == journaled_.end() ? record : std::string_view(journaled->second));
                return going;
            });
        }
        for (int32_t number = stored_ + 1; going && number <= count(); ++number) going = visit(number, journaled_.at(number));
    }

    // Record n of 1..count.
    std::string record(int32_t n) const {
        if (const auto journaled = journaled_.find(n); journaled != journaled_.end()) return journaled->second;
        const platform::ReadOnlyFile file(name_);
        return platform::files().readBlock(file.number(), static_cast<int64_t>(n - 1) * recordLength, recordLength);
    }

    // The record's bytes as a completed save leaves them: n of 1..count, or count + 1.
    void put(int32_t n, std::string bytes) {
        if (recordLength < 1) return;  // records of no bytes change nothing
        if (n > count()) ++appended_;
        journaled_[n] = std::move(bytes);
    }

private:
    std::string name_;
    int32_t stored_ = 0;
    size_t appended_ = 0;
    std::map<int32_t, std::string> journaled_;  // by record number
};

// Texts of the files go to a terminal: shown printable.
std::string Quoted(std::string_view text) { return "\"" + console::Printable(TrimmedField(text)) + "\""; }

class DataCheck {
public:
    explicit DataCheck(const std::string& libraryName) : library_(libraryName) {}

    std::vector<CheckedFile> run() {
        for (const RecordFileKind& kind : kRecordFiles) checkRecordFile(kind);
        // What follows looks at the records as the completed save leaves them.
        std::optional<CheckedFile> journal = checkJournal();
        for (const OfficeIndex* index : kOfficeIndexes) checkIndexFile(*index);
        checkBilling();
        if (journal) files_.push_back(std::move(*journal));
        checkLockFile();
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
        const auto opened = Opened(file);
        const int64_t size = opened ? opened->length() : 0;
        CheckedRecords& records = records_[kind.name];
        records.recordLength = length;
        file.unit = "records";
        const std::string base = std::string(kind.name).substr(0, std::string(kind.name).find('.'));
        if (file.present) {
            if (length <= 0) {
                file.unit = "bytes";
                file.count = size;
                file.problems.push_back("record length unknown: the form " + std::string(kind.form) + " is not in the library");
            } else {
                const int64_t whole = size - size % length;
                records.take(kind.name, static_cast<int32_t>(size / length));
                file.count = records.count();
                if (whole != size)
                    file.problems.push_back(std::to_string(size) + " bytes: not whole " + std::to_string(length) +
                                            "-byte records, " + std::to_string(size - whole) + " bytes left over");
            }
            if (platform::DataFileExists(base + ".SWP"))
                file.problems.push_back("a rebuild stopped while replacing it (" + base +
                                        ".SWP); the next run of TALY15-2 finishes it");
        }
        if (kind.layout) checkLayouts(base, length, file);
        files_.push_back(std::move(file));
        if (defs && forms::FirstNotesField(*defs) != 0)
            checkNotes(base + ".NOT", (*defs)[static_cast<size_t>(forms::FirstNotesField(*defs))].recordPos() - 1,
                       kind.name, records);
    }

    void checkNotes(const std::string& name, int64_t offset, const std::string& recordFile, const CheckedRecords& records) {
        CheckedFile file;
        file.name = name;
        const auto notes = Opened(file);
        file.unit = "bytes";
        const int64_t notesLength = notes ? notes->length() : 0;
        file.count = notesLength;
        {
            Problems problems(file);
            std::optional<BlockReader> text;
            if (notes) text.emplace(notes->number());
            if (offset >= 0 && offset + 4 <= records.recordLength) {
                records.each([&](int32_t n, std::string_view record) {
                    const int64_t p = forms::GetInt32(reinterpret_cast<const uint8_t*>(record.data() + offset));
                    if (p == 0) return true;
                    // p is 1-based: a 2-byte length, then the text.
                    const std::string where = "record " + std::to_string(n) + " of " + recordFile +
                                              ": notes at " + std::to_string(p);
                    const std::string_view slot = p >= 1 && p + 1 <= notesLength ? text->at(p - 1, 2) : "";
                    if (slot.size() < 2) {
                        problems.add(where + ", past the end of the " + std::to_string(notesLength) + " bytes");
                        return true;
                    }
                    const int64_t length = forms::GetInt16(reinterpret_cast<const uint8_t*>(slot.data()));
                    if (length < 0 || p + 1 + length > notesLength)
                        problems.add(where + " of " + std::to_string(length) + " bytes run past the end of the " +
                                     std::to_string(notesLength) + " bytes");
                    return true;
                });
            }
        }
        files_.push_back(std::move(file));
    }

    // The rebuild refuses a file whose layouts it cannot take (the same reading of them as its
    // own), and cannot work where its working files would go.
    void checkLayouts(const std::string& base, int length, CheckedFile& file) {
        const std::string leftAlone = ": Rebuild Files leaves " + file.name + " as it is";
        console::Layout current, next;
        const std::string problem = console::LoadLayoutFile(base + ".AFF", current);
        if (!problem.empty()) file.problems.push_back(problem + leftAlone);
        else if (length > 0 && current.recordLength != length)
            file.problems.push_back(base + ".AFF describes records of " + std::to_string(current.recordLength) +
                                    " bytes, and those of " + file.name + " are " + std::to_string(length) +
                                    ": Rebuild Files would cut them apart");
        if (console::FileExists(base + ".NEW") != 0) {
            const std::string target = console::LoadLayoutFile(base + ".NEW", next);
            if (!target.empty()) file.problems.push_back(target + leftAlone);
            else file.notes.push_back("the next Rebuild Files converts it to the layout " + base + ".NEW");
        }
        console::SetFileError(0);
        for (const char* working : {".TMP", ".SWP"})
            if (const auto what = NoFileUnder(base + working))
                file.problems.push_back(base + working + " is " + *what + leftAlone);
    }

    // The screens rewrite their index whole when they open, so one that differs from its
    // records lags them (records added since, a name changed with F4, records renumbered by a
    // rebuild): a note. An index the programs cannot write, or that holds a part entry, which
    // they never leave, is a problem.
    void checkIndexFile(const OfficeIndex& index) {
        CheckedFile file;
        file.name = index.name;
        const auto opened = Opened(file);
        file.unit = "entries";
        if (!opened) {
            files_.push_back(std::move(file));
            return;
        }
        const int64_t size = opened->length();
        const int64_t entryLength = index.format.entryLength;
        file.count = size / entryLength;
        if (size % entryLength != 0)
            file.problems.push_back(std::to_string(size) + " bytes: not whole " + std::to_string(entryLength) +
                                    "-byte entries");
        if (const auto lag = HowItLags(index, *opened, records_[index.recordFile]))
            file.notes.push_back(*lag + ": " + index.name + " is rewritten when " + index.writtenBy + " opens");
        files_.push_back(std::move(file));
    }

    // How the index file differs from the one its screen writes when it opens; nothing when it
    // holds just that. The file stands as it is past the entries the opening writes.
    static std::optional<std::string> HowItLags(const OfficeIndex& index, const platform::ReadOnlyFile& now,
                                                const CheckedRecords& records) {
        const int64_t length = index.format.entryLength;
        const int64_t whole = now.length() / length;
        const int32_t count = records.count();
        const auto eachRecord = [&](const RecordVisit& visit) { records.each(visit); };
        // An index by name is sorted, so all its entries are made first; one in record order is
        // compared record by record.
        std::vector<IndexEntry> byName;
        if (index.byName)
            byName = OpeningEntries(index, count, eachRecord, [&](const SlotVisit& visit) {
                ScanRecords(now.number(), static_cast<int>(length), std::min<int64_t>(whole, count),
                            [&](int32_t, std::string_view slot) { return visit(slot); });
            });
        const auto eachWritten = [&](const std::function<bool(int32_t, const IndexEntry&)>& visit) {
            if (index.byName) {
                for (int32_t k = 0; k < count; ++k)
                    if (!visit(k, byName[static_cast<size_t>(k)])) return;
            } else {
                records.each([&](int32_t number, std::string_view record) {
                    return visit(number - 1, EntryOfRecord(number, record, index.source));
                });
            }
        };
        BlockReader slots(now.number());
        std::string written(static_cast<size_t>(length), '\0'), firstNow, firstWritten;
        int64_t first = 0, differ = 0;
        eachWritten([&](int32_t k, const IndexEntry& entry) {
            if (k >= whole) return false;
            PutIndexSlot(written.data(), entry, index.format);
            const std::string_view slot = slots.at(k * length, length);
            if (slot != written && differ++ == 0) {
                first = k;
                firstNow = slot;
                firstNow.resize(written.size(), '\0');  // the file cut short meanwhile
                firstWritten = written;
            }
            return true;
        });
        const auto total = std::to_string(count);
        if (differ == 0 && whole >= count) return std::nullopt;
        if (differ == 0)
            return std::to_string(count - whole) + " of the " + total + " records of " + index.recordFile +
                   " are not in it yet";
        const auto shown = [&](std::string_view entry) {
            return "record " + std::to_string(forms::GetInt32(reinterpret_cast<const uint8_t*>(entry.data()))) + " " +
                   Quoted(entry.substr(static_cast<size_t>(index.format.codeOffset), kIndexCodeLength)) + " " +
                   Quoted(entry.substr(static_cast<size_t>(index.format.nameOffset),
                                       static_cast<size_t>(index.format.nameWidth)));
        };
        std::string text = "entry " + std::to_string(first + 1) + " lists " + shown(firstNow) +
                           ", made from the records now it lists " + shown(firstWritten);
        if (differ > 1) text += " (" + std::to_string(differ) + " entries differ)";
        if (whole < count) text += "; " + std::to_string(count - whole) + " of the " + total + " records are not in it yet";
        return text;
    }

    // A save stopped half way is completed when TALY15 or TALY15-2 next starts, as the
    // journal's own code decides; something else under its name makes every journaled save fail.
    std::optional<CheckedFile> checkJournal() {
        CheckedFile journal;
        journal.name = forms::kJournalFile;
        const auto opened = Opened(journal, "so every save of an invoice or a status change fails");
        if (!journal.present) return std::nullopt;
        if (!opened) return journal;
        // One save's records: small beside the files it changes.
        const auto change = forms::DecodeJournal(platform::files().readBlock(opened->number(), 0, opened->length()));
        if (!change) {
            journal.notes.push_back("is no journal of a save: TALY15 or TALY15-2 removes it unused when it next starts");
            return journal;
        }
        journal.notes.push_back("a save was stopped half way: TALY15 or TALY15-2 completes it when it next starts; "
                                "the records are checked as it leaves them");
        for (const forms::JournaledRecord& r : *change) {
            const auto found = records_.find(UpperCase(r.file));
            if (found == records_.end()) continue;
            CheckedRecords& records = found->second;
            if (static_cast<int>(r.changed.size()) != records.recordLength) {
                journal.problems.push_back("holds records of " + std::to_string(r.changed.size()) + " bytes for " +
                                           found->first + ", whose records are " + std::to_string(records.recordLength) +
                                           ": completing it would damage the file");
                continue;
            }
            const int32_t count = records.count();
            const bool inFile = r.record >= 1 && r.record <= count;
            if (forms::StandsAsBefore(r, inFile ? records.record(r.record) : "", count)) records.put(r.record, r.changed);
        }
        return journal;
    }

    // TALY15 does not start where it cannot lock the data directory.
    void checkLockFile() {
        const std::string name(platform::kLockFileName);
        if (const auto what = NoFileUnder(name)) {
            CheckedFile lock;
            lock.name = name;
            lock.problems.push_back("is " + *what + ", so TALY15 cannot lock the data directory and does not start");
            files_.push_back(std::move(lock));
        }
    }

    CheckedFile& fileNamed(const std::string& name) {
        return *std::find_if(files_.begin(), files_.end(), [&](const CheckedFile& f) { return f.name == name; });
    }

    // Saving an invoice marks every time-sheet line of its return billed.
    void checkBilling() {
        const CheckedRecords& invoices = records_[kInvoiceFile];
        const CheckedRecords& sheets = records_[kTimeSheetFile];
        struct Lines {
            int32_t all = 0, billed = 0, firstBilled = 0;
        };
        std::map<std::string, Lines, std::less<>> lines;
        sheets.each([&](int32_t n, std::string_view line) {
            const std::string_view number = TrimmedField(kTimeSheetReturnSlot.of(line));
            auto it = lines.find(number);
            if (it == lines.end()) it = lines.emplace(number, Lines{}).first;
            Lines& of = it->second;
            ++of.all;
            if (line[kTimeSheetBilledSlot.offset] == kBilledMark) {
                ++of.billed;
                if (of.firstBilled == 0) of.firstBilled = n;
            }
            return true;
        });
        std::set<std::string, std::less<>> invoiced;
        {
            Problems problems(fileNamed(kInvoiceFile));
            invoices.each([&](int32_t n, std::string_view invoice) {
                const std::string_view number = TrimmedField(kInvoiceNumberSlot.of(invoice));
                if (!invoiced.contains(number)) invoiced.emplace(number);
                if (number.empty() || IsDeleted(invoice)) return true;
                const auto it = lines.find(number);
                if (it != lines.end() && it->second.billed == 0)
                    problems.add("invoice " + std::to_string(n) + " bills return " + console::Printable(number) + ", whose " +
                                 std::to_string(it->second.all) + " time-sheet lines are not marked billed");
                return true;
            });
        }
        Problems problems(fileNamed(kTimeSheetFile));
        for (const auto& [number, of] : lines)
            if (of.billed > 0 && !number.empty() && !invoiced.contains(number))
                problems.add(std::to_string(of.billed) + " lines of return " + console::Printable(number) + " (line " +
                             std::to_string(of.firstBilled) + " the first) are billed, and no invoice bills it");
    }

    std::string library_;
    std::string libraryProblem_;
    std::vector<CheckedFile> files_;
    std::map<std::string, CheckedRecords> records_;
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
        for (const std::string& note : file.notes) out += "    note: " + note + "\n";
        problems += file.problems.size();
    }
    out += problems == 0 ? "No problems found.\n"
                         : std::to_string(problems) + (problems == 1 ? " problem" : " problems") + " found.\n";
    return out;
}

}  // namespace records
