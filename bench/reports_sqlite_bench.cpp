// Each report of `TALY15-1 REPORT --csv` beside the same query in sqlite3, side by side in one
// run. The office's record files are loaded into an SQLite database through the form library's
// field layout (a column per field: texts as the screens show them, dates ISO 8601, numbers as
// numbers); then each report and its query run in turn, nine times each, writing to /dev/null,
// and their wall time and peak memory (the largest resident set) are taken. Twice: over a tenth
// of the scale office and over the scale office itself, for how each report grows.
// usage: reports_sqlite_bench [DIR [REPORT...]]   DIR: a scale office made by scale_office;
// without it one is made in a scratch folder first. REPORTs: only those, and no damaged file.
#include <sys/resource.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/scale_counts.h"
#include "designer/toolfiles.h"
#include "formmodel/recordslot.h"
#include "installation/datadir.h"
#include "platform/headless.h"
#include "reports/cells.h"
#include "reports/formdata.h"
#include "tests/support/scratch.h"

namespace fs = std::filesystem;

namespace {

// Enough runs that a median stands on a shared machine, whose load comes and goes.
constexpr int kRuns = 9;

// A table for each record file the reports read.
struct Table {
    const char* form;
    const char* file;
};
constexpr Table kTables[] = {{"CLIENT", "CLIENT.DB"}, {"EMPLOY", "EMPLOY.DB"}, {"TIMESH", "TIMESH.DB"},
                             {"INVINP", "INVINP.DB"}, {"RETINP", "RETINP.DB"}, {"STATUS", "STATUS.DB"}};

// The query that gives each report's rows, in the report's order (rowid keeps the file's order
// where keys are equal).
struct Query {
    const char* report;
    std::string sql;
};

std::string Money(const char* column) { return std::string("printf('%.2f', ") + column + ")"; }

std::vector<Query> Queries() {
    std::string slots;
    for (int j = 1; j <= 8; ++j) {
        const std::string n = std::to_string(j);
        if (j > 1) slots += " UNION ALL ";
        slots += "SELECT rowid AS r, EMPLOYEE, NAME, " + n + " AS Slot, CODE" + n + " AS Code, DESC" + n +
                 " AS Description, CASE WHEN RATE" + n + " = '' THEN '' ELSE " + Money(("RATE" + n).c_str()) +
                 " END AS Rate FROM employ WHERE deleted = 0";
    }
    const std::string returns =
        "SELECT r.RETNUM AS \"No.\", r.CLIENT AS ID, r.CLINAME AS Client, r.RETTYPE AS Type, r.STATUS AS S, "
        "(SELECT TEXT FROM status s WHERE s.deleted = 0 AND s.CODE = r.STATUS ORDER BY s.rowid LIMIT 1) AS Status, "
        "r.DUE AS Due, r.PREPARER AS Prep FROM retinp r WHERE r.deleted = 0 AND r.FILED = ''";
    return {
        {"CLIENT1", "SELECT CLIENT AS ID, NAME AS Name, SSN, BORN AS Born, SPOUSE AS Spouse, SSSN AS \"Spouse SSN\", "
                    "SBORN AS Born, FILING AS FS, DEPEND AS Dep FROM client WHERE deleted = 0 ORDER BY NAME, rowid"},
        {"CLIENT2", "SELECT NAME AS Name, STREET AS Street, CITY AS City, STATE AS St, ZIP, PHONE AS \"Home phone\", "
                    "WORKPH AS \"Work phone\" FROM client WHERE deleted = 0 ORDER BY NAME, rowid"},
        {"EMPLOY1", "SELECT EMPLOYEE AS ID, NAME AS Name, STREET AS Street, CITY AS City, STATE AS St, ZIP, SSN, "
                    "HIRED AS Hired, BORN AS Born, \"LEFT\" AS \"Left\" FROM employ WHERE deleted = 0 ORDER BY NAME, rowid"},
        {"EMPLOY2", "SELECT EMPLOYEE AS ID, NAME AS Name, Slot, Code, Description, Rate FROM (" + slots +
                        ") ORDER BY NAME, r, Slot"},
        {"EMPLOY3", "SELECT EMPLOYEE AS ID, EMPNAME AS Employee, WORKCODE AS Code, WORKDESC AS Work, " + Money("sum(HOURS)") +
                        " AS Hours, " + Money("sum(AMOUNT)") + " AS Amount, " + Money("sum(iif(BILLED = 'B', AMOUNT, 0))") +
                        " AS Billed, " + Money("sum(iif(BILLED = 'B', 0, AMOUNT))") +
                        " AS Unbilled FROM timesh WHERE deleted = 0 AND WORKED <> '' GROUP BY EMPLOYEE, WORKCODE "
                        "ORDER BY EMPLOYEE, WORKCODE"},
        {"INV1", "SELECT INVDATE AS Date, RETNUM AS \"No.\", CLIENT AS ID, CLINAME AS Client, " + Money("AMOUNT") +
                     " AS Amount, " + Money("TOTAL") +
                     " AS Total FROM invinp WHERE deleted = 0 AND PRINTED <> 'P' ORDER BY INVDATE, rowid"},
        {"INV2", "SELECT INVDATE AS Date, RETNUM AS \"No.\", CLINAME AS Client, " + Money("TOTAL") + " AS Total, " +
                     Money("PAID") + " AS Paid, " + Money("BALANCE") +
                     " AS Balance FROM invinp WHERE deleted = 0 AND PRINTED = 'P' AND INVDATE <> '' ORDER BY INVDATE, rowid"},
        {"RET1", returns + " ORDER BY r.RETNUM, r.rowid"},
        {"RET2", returns + " AND r.URGENT = 'Y' ORDER BY iif(r.DUE = '', '9999', r.DUE), r.RETNUM, r.rowid"},
        {"RET3", returns + " ORDER BY r.STATUS, r.RETNUM, r.rowid"},
        {"RET4", "SELECT r.RETNUM AS \"No.\", r.CLIENT AS ID, r.CLINAME AS Client, c.PHONE AS \"Home phone\", "
                 "c.WORKPH AS \"Work phone\", r.DUE AS Due FROM retinp r LEFT JOIN (SELECT CLIENT, PHONE, WORKPH, "
                 "min(rowid) FROM client WHERE deleted = 0 GROUP BY CLIENT) c ON c.CLIENT = r.CLIENT "
                 "WHERE r.deleted = 0 AND r.FILED = '' AND r.MOREINFO = 'Y' ORDER BY r.RETNUM, r.rowid"},
    };
}

std::string SqlType(forms::FieldType type) {
    if (type == forms::FieldType::Integer || type == forms::FieldType::Long) return "INTEGER";
    if (forms::IsNumberType(type)) return "REAL";
    return "TEXT";
}

// Each record file as a CSV file of its fields, and the script that makes the database of them.
bool WriteLoadScript(const fs::path& office, const fs::path& work) {
    platform::FakeClock clock;
    platform::HeadlessBackend backend(clock, false, false);
    platform::MachineScope scope(backend, clock);
    const fs::path before = fs::current_path();
    fs::current_path(office);
    std::ofstream script(work / "load.sql");
    for (const Table& table : kTables) {
        reports::FormData data(table.form, table.file);
        std::vector<int> fields;
        std::string create = std::string("CREATE TABLE ") + table.form + "(deleted INTEGER";
        for (int k = 1; k <= data.lastField(); ++k) {
            const forms::FieldType type = data.place(k).type;
            if (data.def(k).isHeader() || type == forms::FieldType::Notes || type == forms::FieldType::Button) continue;
            std::string name = data.def(k).name();
            name.erase(name.find_last_not_of(' ') + 1);
            fields.push_back(k);
            create += ", \"" + name + "\" " + SqlType(type);
        }
        const fs::path csv = work / (std::string(table.form) + ".csv");
        std::ofstream out(csv, std::ios::binary);
        std::string line, scratch;
        data.visit([&] {
            line = data.deleted() ? "1" : "0";
            for (int field : fields) {
                line += ',';
                reports::AppendCsv(line, data.cell(field, scratch));
            }
            line += "\r\n";
            out << line;
        });
        script << create << ");\n.import --csv --skip 1 " << csv.string() << " " << table.form << "\n";
    }
    fs::current_path(before);
    return static_cast<bool>(script);
}

struct Run {
    double ms = 0;
    double mb = 0;
};

// The program with its arguments in the directory, standard output to the file; its wall time
// and largest resident set.
Run Measure(const std::vector<std::string>& command, const fs::path& dir, const char* output = "/dev/null") {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(127);
        const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        std::vector<char*> argv;
        for (const auto& word : command) argv.push_back(const_cast<char*>(word.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) std::fprintf(stderr, "reports_sqlite_bench: %s failed\n", command[0].c_str());
    return {ms, static_cast<double>(usage.ru_maxrss) / 1024};
}

size_t Lines(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return static_cast<size_t>(std::count(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>(), '\n'));
}

struct Figures {
    double median, low, high;
};
Figures Of(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return {values[values.size() / 2], values.front(), values.back()};
}

struct Result {
    Figures ours, sqlite, oursMb, sqliteMb;
};

std::vector<Result> Compare(const fs::path& office, const fs::path& work, const char* label, const std::vector<Query>& queries) {
    std::printf("\n%s (%s)\n", label, office.c_str());
    if (!WriteLoadScript(office, work)) return {};
    const fs::path database = work / "office.sqlite";
    fs::remove(database);
    const std::string load = "sqlite3 '" + database.string() + "' < '" + (work / "load.sql").string() + "'";
    if (std::system(load.c_str()) != 0) {
        std::fprintf(stderr, "reports_sqlite_bench: loading the database failed (is sqlite3 installed?)\n");
        return {};
    }
    std::printf("%-8s %7s   %-26s %-26s %6s   %-20s %-20s %6s\n", "report", "lines", "TALY15-1 ms (min-max)",
                "sqlite3 ms (min-max)", "time", "TALY15-1 MB", "sqlite3 MB", "memory");
    std::vector<Result> results;
    for (const Query& query : queries) {
        const std::vector<std::string> ours = {TALY15_1_PATH, query.report, "--csv"};
        const std::vector<std::string> theirs = {"sqlite3", "-readonly", "-csv", "-header", database.string(), query.sql};
        // Once each to see that both give as many lines, and to have the files in the cache.
        Measure(ours, office, (work / "ours.csv").c_str());
        Measure(theirs, office, (work / "theirs.csv").c_str());
        const size_t lines = Lines(work / "ours.csv");
        if (lines != Lines(work / "theirs.csv"))
            std::fprintf(stderr, "reports_sqlite_bench: %s gives %zu lines, its query %zu\n", query.report, lines,
                         Lines(work / "theirs.csv"));
        std::vector<double> oursMs, theirsMs, oursMb, theirsMb;
        for (int run = 0; run < kRuns; ++run) {
            const Run a = Measure(ours, office), b = Measure(theirs, office);
            oursMs.push_back(a.ms), oursMb.push_back(a.mb), theirsMs.push_back(b.ms), theirsMb.push_back(b.mb);
        }
        const Result r{Of(oursMs), Of(theirsMs), Of(oursMb), Of(theirsMb)};
        std::printf("%-8s %7zu   %7.1f (%6.1f-%6.1f)     %7.1f (%6.1f-%6.1f)     %5.2fx   %6.1f (%5.1f-%5.1f)   %6.1f (%5.1f-%5.1f)  %5.2fx\n",
                    query.report, lines, r.ours.median, r.ours.low, r.ours.high, r.sqlite.median, r.sqlite.low,
                    r.sqlite.high, r.ours.median / r.sqlite.median, r.oursMb.median, r.oursMb.low, r.oursMb.high,
                    r.sqliteMb.median, r.sqliteMb.low, r.sqliteMb.high, r.oursMb.median / r.sqliteMb.median);
        results.push_back(r);
    }
    return results;
}

bool MakeOffice(const fs::path& dir, const installation::DemoCounts& counts) {
    std::string library, problem;
    const fs::path share = VERDIMO_SHARE_DIR;
    installation::PrepareReport report;
    if (!designer::ReadWholeFile(share / "TALY15.QFL", library) ||
        !installation::MakeDemoOffice(library, dir, 1994, problem, counts) ||
        !installation::CopyMissingFiles(share, dir, report, problem)) {
        std::fprintf(stderr, "reports_sqlite_bench: cannot make an office in %s: %s\n", dir.c_str(), problem.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    support::ScratchDirectory scratch("reports_sqlite_bench");
    const fs::path small = scratch.path() / "small", large = argc > 1 ? fs::path(argv[1]) : scratch.path() / "large";
    installation::DemoCounts tenth = bench::ScaleCounts();
    for (int* count : {&tenth.clients, &tenth.employees, &tenth.returns, &tenth.timeSheetLines, &tenth.invoices}) *count /= 10;
    fs::create_directories(small);
    if (!MakeOffice(small, tenth)) return 1;
    if (argc <= 1 && (!fs::create_directories(large) || !MakeOffice(large, bench::ScaleCounts()))) return 1;
    std::vector<Query> queries = Queries();
    const std::vector<std::string> only(argv + std::min(argc, 2), argv + argc);
    if (!only.empty())
        std::erase_if(queries, [&](const Query& q) { return std::find(only.begin(), only.end(), q.report) == only.end(); });
    // Each run is forked from this program: it gives back what making the offices took, so that
    // its size costs the fork little and does not count as the runs' memory.
    malloc_trim(0);
    std::printf("medians of %d runs each, the two programs taking turns; peak memory is the largest resident set\n", kRuns);
    const auto before = Compare(small, scratch.path(), "a tenth of the scale office", queries);
    const auto after = Compare(large, scratch.path(), "the scale office", queries);
    if (before.size() != after.size()) return 1;
    // n log n from a tenth to the whole: 10 * log(10n) / log(n) at n = 10,000.
    const double nLogN = std::log10(10 * std::log(100000.0) / std::log(10000.0));
    std::printf("\ngrowth from a tenth to the whole, as the exponent of n (n log n is n^%.2f here)\n", nLogN);
    for (size_t k = 0; k < after.size(); ++k)
        std::printf("  %-8s TALY15-1 n^%.2f   sqlite3 n^%.2f\n", queries[k].report,
                    std::log10(after[k].ours.median / before[k].ours.median),
                    std::log10(after[k].sqlite.median / before[k].sqlite.median));
    std::printf("goals: time at most 0.5x and memory at most 2x sqlite3's; growth no worse than n log n\n");
    if (!only.empty()) return 0;

    // A client file of 3 GiB whose records are all zero bytes, as a damaged file may be: every
    // record is kept, and the memory is that of the records the report lists, not the file's.
    const fs::path damaged = scratch.path() / "damaged";
    fs::create_directories(damaged);
    for (const char* name : {"TALY15.QSL", "TALY15.QFL"}) fs::copy_file(small / name, damaged / name);
    std::ofstream(damaged / "CLIENT.DB").close();
    fs::resize_file(damaged / "CLIENT.DB", std::uintmax_t{3} << 30);
    const Run run = Measure({TALY15_1_PATH, "CLIENT1", "--csv"}, damaged);
    std::printf("\nCLIENT1 over a CLIENT.DB of 3 GiB of zero bytes: %.1f s, peak %.0f MB\n", run.ms / 1000, run.mb);
    return 0;
}
