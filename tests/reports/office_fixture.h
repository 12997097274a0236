/*
 * Builds the data files that the report tests read and turns finished reports into plain strings
 * they can compare. SetUp puts the two library files into the data directory and keeps the field
 * library in memory; record then lays out field texts by that library, and makeOffice writes whole
 * files of such records. Make builds a report from those files, and ShownRows flattens it to one
 * string a row. TextRows skips the files altogether and feeds a report with rows written out in
 * the test.
 */
#pragma once
// A small office made through the installation's forms, in a fresh data directory on a headless
// machine, and the reports made from it.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "installation/formrecords.h"
#include "platform/files.h"
#include "platform/headless.h"
#include "reports/output.h"
#include "reports/report.h"
#include "tests/support/datadir.h"

namespace reports::testing {

using Values = std::vector<std::pair<std::string, std::string>>;

class OfficeTest : public support::DataDirTest {
protected:
    // The members are built in the order of their declaration, not of this list: the clock has to
    // stand before the backend that takes it, and both before the scope. They are destroyed in
    // reverse, so the scope ends while both still exist.
    OfficeTest() : backend(clock), scope(backend, clock) {}

    void SetUp() override {
        DataDirTest::SetUp();
        // The copies go to relative names, so the base class has to have set up the data directory
        // first. copy_file fails on a target that exists already, which a fresh directory rules
        // out.
        for (const char* name : {"TALY15.QSL", "TALY15.QFL"})
            std::filesystem::copy_file(std::filesystem::path(VERDIMO_LIBRARY_DIR) / name, name);
        fieldLibrary_ = support::ReadFile("TALY15.QFL");
    }
    void TearDown() override {
        // Files still open are closed before the base class takes its part down, the reverse of
        // the order in SetUp.
        platform::files().closeAll();
        DataDirTest::TearDown();
    }

    // A record of the form holding these field texts, as its screen stores them.
    std::string record(const char* form, const Values& values, bool deleted = false) const {
        installation::FormRecords records(fieldLibrary_, form);
        EXPECT_EQ(records.problem(), "") << form;
        std::vector<std::pair<int, std::string>> fields;
        for (const auto& [name, text] : values) {
            // Field number 0 means that the form has no field of this name. The check does not
            // stop the test, so a misspelt name is reported together with its form.
            const int field = records.field(name);
            EXPECT_NE(field, 0) << form << " " << name;
            fields.emplace_back(field, text);
        }
        std::string bytes, problem;
        EXPECT_TRUE(records.record(fields, bytes, problem)) << form << ": " << problem;
        // The first byte of a record is its mark, and '!' there makes it a deleted one. The rest
        // of the record stays filled in, so a report that overlooked the mark would list it with
        // all its texts.
        if (deleted) bytes[0] = '!';
        return bytes;
    }
    static void write(const char* file, const std::string& bytes) { support::WriteFile(file, bytes); }

    // The office: four clients (one deleted), three employees (one deleted), the status codes,
    // returns, time sheets and invoices of 2026 with a deleted record of each.
    void makeOffice() {
        write("COMPINF.DBF", record("COMPINF", {{"NAME", "Hill & Dale Tax"}, {"CITY", "Chatham"}}));
        write("STATUS.DB", record("STATUS", {{"CODE", "P"}, {"TEXT", "In preparation"}}) +
                               record("STATUS", {{"CODE", "I"}, {"TEXT", "Waiting for information"}}) +
                               record("STATUS", {{"CODE", "I"}, {"TEXT", "Gone"}}, true));
        // The file order is Baker, Zed, Abbott, Adams, so a report sorted by name cannot come out
        // right by accident. Adams has little more than a name and a phone, which leaves blank
        // cells to list, and Baker's name holds both a comma and quotes for the CSV tests.
        write("CLIENT.DB",
              record("CLIENT", {{"CLIENT", "BAK1"}, {"NAME", "Baker, \"Bo\""}, {"SSN", "123-45-6789"}, {"BORN", "03-04-1960"},
                                {"SPOUSE", "Baker, Cy"}, {"SSSN", "987-65-4321"}, {"SBORN", "05-06-1962"}, {"FILING", "MJ"},
                                {"DEPEND", "2"}, {"STREET", "1 Elm Road"}, {"CITY", "Chatham"}, {"STATE", "IL"},
                                {"ZIP", "62629"}, {"PHONE", "(217) 555-0101"}, {"WORKPH", "(217) 555-0102"}}) +
                  record("CLIENT", {{"CLIENT", "ZED1"}, {"NAME", "Zed, Deleted"}}, true) +
                  record("CLIENT", {{"CLIENT", "ABB1"}, {"NAME", "Abbott, Ann"}, {"FILING", "S"}, {"DEPEND", "0"},
                                    {"STREET", "9 Oak Avenue"}, {"CITY", "Springfield"}, {"STATE", "IL"}, {"ZIP", "62701"},
                                    {"PHONE", "(217) 555-0201"}}) +
                  record("CLIENT", {{"CLIENT", "ADA1"}, {"NAME", "Adams, Al"}, {"PHONE", "(217) 555-0301"}}));
        // KIM1 has no work codes at all and LEE1 has two, so both empty and filled slots occur in
        // a report that lists the slots one by one.
        write("EMPLOY.DB",
              record("EMPLOY", {{"EMPLOYEE", "LEE1"}, {"NAME", "Lee, Lin"}, {"HIRED", "01-02-2020"}, {"SSN", "111-22-3333"},
                                {"CODE1", "01"}, {"DESC1", "Individual Returns"}, {"RATE1", "120.00"},
                                {"CODE2", "02"}, {"DESC2", "Business Returns"}, {"RATE2", "150.50"}}) +
                  record("EMPLOY", {{"EMPLOYEE", "OLD1"}, {"NAME", "Old, Gone"}}, true) +
                  record("EMPLOY", {{"EMPLOYEE", "KIM1"}, {"NAME", "Kim, Kay"}, {"LEFT", "06-30-2026"}}));
        const auto line = [&](const char* employee, const char* name, const char* day, const char* code,
                              const char* hours, const char* amount, bool billed, bool deleted = false) {
            // The second character of the code picks the description: "01" gives Individual
            // Returns, "02" Business Returns. The code therefore needs at least two characters.
            Values values = {{"EMPLOYEE", employee}, {"EMPNAME", name}, {"WORKED", day}, {"WORKCODE", code},
                             {"WORKDESC", code[1] == '1' ? "Individual Returns" : "Business Returns"},
                             {"HOURS", hours}, {"AMOUNT", amount}};
            if (billed) values.emplace_back("BILLED", "B");
            return record("TIMESH", values, deleted);
        };
        // For February the live lines are 2.50 and 1.25 hours of LEE1 and 1.00 of KIM1, 4.75
        // together. The deleted line of 9.00 hours also falls in February, so only its mark keeps
        // it out of the sums.
        write("TIMESH.DB", line("LEE1", "Lee, Lin", "02-01-2026", "01", "2.50", "300.00", true) +
                               line("KIM1", "Kim, Kay", "02-03-2026", "01", "1.00", "90.00", false) +
                               line("LEE1", "Lee, Lin", "02-10-2026", "02", "1.25", "188.13", false) +
                               line("LEE1", "Lee, Lin", "03-15-2026", "01", "0.75", "90.00", false) +
                               line("LEE1", "Lee, Lin", "02-11-2026", "01", "9.00", "999.00", false, true) +
                               line("KIM1", "Kim, Kay", "01-05-2025", "01", "4.00", "360.00", true));
        const auto invoice = [&](const char* day, const char* number, const char* client, const char* name,
                                 const char* amount, const char* total, const char* paid, const char* balance,
                                 bool printed, bool deleted = false) {
            Values values = {{"INVDATE", day}, {"RETNUM", number}, {"CLIENT", client}, {"CLINAME", name},
                             {"AMOUNT", amount}, {"TOTAL", total}, {"PAID", paid}, {"BALANCE", balance}};
            if (printed) values.emplace_back("PRINTED", "P");
            return record("INVINP", values, deleted);
        };
        // The printed mark divides the invoices between two reports: 0001 and 0002 are listed by
        // INV1, 0003 and 0004 by INV2. The first two stand in the file against the order of their
        // dates, and 0005 is deleted like its client.
        write("INVINP.DB", invoice("03-01-2026", "0002", "ABB1", "Abbott, Ann", "100.00", "110.00", "0.00", "110.00", false) +
                               invoice("02-15-2026", "0001", "BAK1", "Baker, Bo", "50.00", "55.25", "0.00", "55.25", false) +
                               invoice("02-20-2026", "0003", "ADA1", "Adams, Al", "200.00", "200.00", "150.00", "50.00", true) +
                               invoice("12-30-2025", "0004", "ABB1", "Abbott, Ann", "75.00", "75.00", "75.00", "0.00", true) +
                               invoice("02-21-2026", "0005", "ZED1", "Zed, Deleted", "9.00", "9.00", "0.00", "9.00", false, true));
        const auto ret = [&](const char* number, const char* client, const char* name, const char* status,
                             const char* due, const char* filed, bool urgent, bool moreInfo, bool deleted = false) {
            Values values = {{"RETNUM", number}, {"CLIENT", client}, {"CLINAME", name}, {"RETTYPE", "1040"},
                             {"STATUS", status}, {"DUE", due}, {"PREPARER", "LEE1"},
                             {"URGENT", urgent ? "Y" : "N"}, {"MOREINFO", moreInfo ? "Y" : "N"}};
            // An empty text leaves FILED out of the record, which makes the return an open one.
            if (*filed) values.emplace_back("FILED", filed);
            return record("RETINP", values, deleted);
        };
        // Return 0004 is urgent and needs information but has been filed, so RET2 and RET4 must
        // both pass it over. Status X of 0006 has no record in STATUS.DB, and 0002 has no due
        // date.
        write("RETINP.DB", ret("0003", "ADA1", "Adams, Al", "P", "04-15-2026", "", true, false) +
                               ret("0001", "ABB1", "Abbott, Ann", "P", "05-15-2026", "", true, false) +
                               ret("0002", "BAK1", "Baker, \"Bo\"", "I", "", "", false, true) +
                               ret("0004", "ABB1", "Abbott, Ann", "P", "04-15-2026", "03-01-2026", true, true) +
                               ret("0005", "ZED1", "Zed, Deleted", "P", "04-15-2026", "", true, true, true) +
                               ret("0006", "ADA1", "Adams, Al", "X", "04-30-2026", "", false, false));
    }

    // The name has to be one that FindReport knows, since its result is dereferenced unchecked.
    static Report Make(const char* name, const DateRange& range = {-32766, 32767}) {
        return MakeReport(*FindReport(name), range);
    }

    platform::FakeClock clock;
    platform::HeadlessBackend backend;
    platform::MachineScope scope;
    std::string fieldLibrary_;
};

// A row's cells joined with "|".
inline std::string Joined(const std::vector<std::string>& cells) {
    std::string out;
    // The bar goes before every cell but the first, so blank cells remain countable: "a", "" and
    // "c" give "a||c".
    for (size_t k = 0; k < cells.size(); ++k) out += (k ? "|" : "") + cells[k];
    return out;
}
// The rows as a screen shows them, a total row led by "= ".
inline std::vector<std::string> ShownRows(const Report& report) {
    std::vector<std::string> rows;
    std::vector<Cell> cells;
    std::vector<std::string> texts;
    for (size_t row = 0; row < report.rows->size(); ++row) {
        ShownTexts(report, row, cells, texts);
        rows.push_back((report.rows->total(row) ? "= " : "") + Joined(texts));
    }
    return rows;
}

// Rows of texts given as they are, for a report made by hand.
class TextRows : public reports::Rows {
public:
    explicit TextRows(std::vector<std::vector<std::string>> rows) : rows_(std::move(rows)) {}
    size_t size() const override { return rows_.size(); }
    bool total(size_t) const override { return false; }
    bool continues(size_t) const override { return false; }
    void cells(size_t row, std::vector<Cell>& out) const override {
        // The caller may pass the same vector for row after row, as ShownRows does with its own,
        // so the cells of the row before have to go first.
        out.clear();
        for (const std::string& text : rows_[row]) out.push_back(Cell::Text(text));
    }

private:
    std::vector<std::vector<std::string>> rows_;
};

}  // namespace reports::testing
