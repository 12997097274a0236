// The eleven reports: which records each takes, in what order, and its totals.
#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <unordered_map>
#include <unordered_set>

#include "console/dates.h"
#include "console/runtime.h"
#include "datafiles/clientfile.h"
#include "datafiles/companyfile.h"
#include "datafiles/employeefile.h"
#include "datafiles/invoicefile.h"
#include "datafiles/returnfile.h"
#include "datafiles/statusfile.h"
#include "datafiles/timesheetfile.h"
#include "formmodel/recordslot.h"
#include "reports/cells.h"
#include "reports/daterange.h"
#include "reports/formdata.h"
#include "reports/linesums.h"
#include "reports/listrows.h"
#include "reports/report.h"

namespace reports {
namespace {

// The last value is needsDates. Names must be in capitals, because FindReport capitalises the
// request and compares exactly. A new report needs a row here and a branch in MakeReport.
const std::vector<ReportInfo> kCatalogue = {
    {"CLIENT1", "Client List IRS Purposes", false},
    {"CLIENT2", "Client Address List", false},
    {"EMPLOY1", "Employee Information List", false},
    {"EMPLOY2", "Employee Billing Rates", false},
    {"EMPLOY3", "Employee Production", true},
    {"INV1", "List of Invoices Pending", false},
    {"INV2", "List of Invoices Printed from Dates", true},
    {"RET1", "Active Return List", false},
    {"RET2", "Urgent Returns", false},
    {"RET3", "Returns By Status", false},
    {"RET4", "Returns That need more Info", false},
};

// One column of a FieldList: the form's field name, the heading printed over it, and the grouped
// mark handed on to Column. Employees2 sets grouped on the ID and name, which stay the same over
// an employee's eight slots.
struct Field {
    std::string_view name;
    std::string heading;
    bool grouped = false;
};

// A list whose columns are the fields as they stand.
std::unique_ptr<ListRows> FieldList(Report& report, const char* form, const char* file, const std::vector<Field>& fields) {
    // The list's columns and report.columns are filled side by side and must stay in step, since
    // sort keys and total rows address columns by position. With the fields CLIENT, NAME, SSN,
    // position 1 is the name.
    auto list = std::make_unique<ListRows>(form, file);
    for (const Field& f : fields) {
        const int field = list->data().field(f.name);
        list->column(field);
        report.columns.push_back(Column{f.heading, forms::IsNumberType(list->data().place(field).type), f.grouped});
    }
    return list;
}

bool Every() { return true; }

// The cell keeps a pointer to def, so the definition must outlive it. Callers pass definitions
// from the list's own data, and the list goes into report.rows.
Cell Amount(double value, const forms::FieldDef& def) { return Cell{Cell::Kind::Number, {}, value, &def}; }

// "1 return", "2 returns".
std::string Count(size_t n, const char* thing) { return std::to_string(n) + " " + thing + (n == 1 ? "" : "s"); }

std::string Upper(std::string_view text) {
    std::string out(text);
    // toupper is undefined for negative values other than EOF, and a char above 127 may be
    // negative, hence the cast to unsigned char first.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string OfficeName() {
    FormData company(datafiles::kCompanyForm, datafiles::kCompanyFile);
    const int name = company.field("NAME");
    std::string office, scratch;
    // The first record with a non-empty name wins; later ones are still visited but change
    // nothing. With no such record the office stays empty.
    company.visit([&] {
        if (office.empty()) office = Shown(company.cell(name, scratch));
    });
    return office;
}

void Clients1(Report& report) {
    auto list = FieldList(report, datafiles::kClientForm, datafiles::kClientFile,
                          {{"CLIENT", "ID"}, {"NAME", "Name"}, {"SSN", "SSN"}, {"BORN", "Born"}, {"SPOUSE", "Spouse"},
                           {"SSSN", "Spouse SSN"}, {"SBORN", "Born"}, {"FILING", "FS"}, {"DEPEND", "Dep"}});
    // Sorted on column 1, the name, although the ID is printed first.
    list->read({KeyPart::Text(1)}, Every);
    report.fixedColumns = 2;
    report.rows = std::move(list);
}

void Clients2(Report& report) {
    auto list = FieldList(report, datafiles::kClientForm, datafiles::kClientFile,
                          {{"NAME", "Name"}, {"STREET", "Street"}, {"CITY", "City"}, {"STATE", "St"}, {"ZIP", "ZIP"},
                           {"PHONE", "Home phone"}, {"WORKPH", "Work phone"}});
    // The name is column 0 in this list, so the sort position differs from that in Clients1.
    list->read({KeyPart::Text(0)}, Every);
    report.fixedColumns = 1;
    report.rows = std::move(list);
}

void Employees1(Report& report) {
    auto list = FieldList(report, datafiles::kEmployeeForm, datafiles::kEmployeeFile,
                          {{"EMPLOYEE", "ID"}, {"NAME", "Name"}, {"STREET", "Street"}, {"CITY", "City"}, {"STATE", "St"},
                           {"ZIP", "ZIP"}, {"SSN", "SSN"}, {"HIRED", "Hired"}, {"BORN", "Born"}, {"LEFT", "Left"}});
    list->read({KeyPart::Text(1)}, Every);
    report.fixedColumns = 2;
    report.rows = std::move(list);
}

void Employees2(Report& report) {
    auto list = FieldList(report, datafiles::kEmployeeForm, datafiles::kEmployeeFile, {{"EMPLOYEE", "ID", true}, {"NAME", "Name", true}});
    // The slot number takes a place among the list's columns, so its heading must be pushed here,
    // before the three slot fields, to keep both sides aligned.
    list->rowNumberColumn();
    report.columns.push_back(Column{"Slot", true});
    // Slot j's code, description and rate follow slot j - 1's, three fields on.
    const size_t first = report.columns.size();
    for (const Field& f : std::vector<Field>{{"CODE1", "Code"}, {"DESC1", "Description"}, {"RATE1", "Rate"}}) {
        const int field = list->data().field(f.name);
        list->column(field);
        report.columns.push_back(Column{f.heading, forms::IsNumberType(list->data().place(field).type)});
    }
    // Eight rows per employee, with columns 3, 4 and 5 moving three fields further for each slot:
    // slot 1 shows CODE1, slot 2 the field three after it, slot 8 the field 21 after it.
    list->repeat(8, 3, {first, first + 1, first + 2});
    list->read({KeyPart::Text(1)}, Every);
    report.fixedColumns = 2;
    report.rows = std::move(list);
}

void EmployeeProduction(Report& report, const DateRange& range) {
    auto list = FieldList(report, datafiles::kTimeSheetForm, datafiles::kTimeSheetFile,
                          {{"EMPLOYEE", "ID", true}, {"EMPNAME", "Employee", true}, {"WORKCODE", "Code"}, {"WORKDESC", "Work"}});
    FormData& data = list->data();
    const int employee = data.field("EMPLOYEE"), worked = data.field("WORKED"), code = data.field("WORKCODE");
    const int hours = data.field("HOURS"), amount = data.field("AMOUNT"), billed = data.field("BILLED");
    const forms::FieldDef &hoursDef = data.def(hours), &moneyDef = data.def(amount);
    // Positions in the FieldList above, not field numbers of the form; reordering those columns
    // means changing these.
    constexpr size_t kEmployee = 0, kCode = 2;
    // Each employee and work code is one row, kept from its first line, with the sums of all.
    auto table = std::make_shared<LineTable>();
    struct Sum {
        const char* heading;
        double (*of)(const LineSums&);
        const forms::FieldDef& def;
    };
    for (const Sum& sum : {Sum{"Hours", [](const LineSums& s) { return s.hours; }, hoursDef},
                           Sum{"Amount", [](const LineSums& s) { return s.amount; }, moneyDef},
                           Sum{"Billed", [](const LineSums& s) { return s.billed; }, moneyDef},
                           Sum{"Unbilled", [](const LineSums& s) { return s.amount - s.billed; }, moneyDef}}) {
        // The function pointer is copied because sum lasts only as long as the loop, while def
        // refers to the definition inside the list's data. The sums are looked up when the row is
        // shown, so a row kept at its first line still shows the final figures.
        list->column([table, of = sum.of, &def = sum.def](const ListRows::Kept& row) {
            return Amount(of(*table->sums(TrimmedField(row.bytes(kEmployee)), TrimmedField(row.bytes(kCode)))), def);
        });
        report.columns.push_back(Column{sum.heading, true});
    }
    list->groupBy(kEmployee);
    // The test also does the adding up, so a line must be summed before fresh decides whether it
    // becomes a row. Two lines of one employee and code, 2 hours for 100 marked B and 3 hours for
    // 150 unmarked, give one row: 5 hours, 250 amount, 100 billed, 150 unbilled. Lines without a
    // date are left out.
    list->read({KeyPart::Text(kEmployee), KeyPart::Text(kCode)}, [&] {
        const auto day = data.number(worked);
        if (!day || !range.contains(static_cast<int>(*day))) return false;
        bool fresh = false;
        LineSums& line = table->find(data.raw(employee), data.raw(code), fresh);
        const double lineAmount = data.number(amount).value_or(0);
        line.hours += data.number(hours).value_or(0);
        line.amount += lineAmount;
        if (data.raw(billed) == "B") line.billed += lineAmount;
        return fresh;
    });
    // A total after each employee's rows, and one of all.
    const auto totalRow = [&](size_t before, const std::string& label, const LineSums& s) {
        // Eight cells to match the eight columns: the label stands under Employee, and the four
        // figures follow the two empty work columns.
        list->add(before, true, {Cell{}, Cell::Text(label), Cell{}, Cell{}, Amount(s.hours, hoursDef), Amount(s.amount, moneyDef),
                                 Amount(s.billed, moneyDef), Amount(s.amount - s.billed, moneyDef)});
    };
    LineSums overall, own;
    std::string id;
    const size_t lines = list->keptRows();
    for (size_t n = 0; n < lines; ++n) {
        const ListRows::Kept& row = list->kept(n);
        id = TrimmedField(row.bytes(kEmployee));
        own.add(*table->sums(id, TrimmedField(row.bytes(kCode))));
        // The test for the last row comes first, so the row after it is never asked for. Comparing
        // with the next row works because the sort puts an employee's rows together.
        if (n + 1 == lines || TrimmedField(list->kept(n + 1).bytes(kEmployee)) != id) {
            // Grouped by the stored bytes, shown printable.
            totalRow(n + 1, "Total " + Shown(Cell::Text(id)), own);
            overall.add(own);
            own = LineSums{};
        }
    }
    // Added at the same position as the last employee's total and after it. An empty report gets
    // no total row.
    if (lines > 0) totalRow(lines, "All employees", overall);
    report.fixedColumns = 2;
    report.rows = std::move(list);
}

void InvoicesPending(Report& report) {
    auto list = FieldList(report, datafiles::kInvoiceForm, datafiles::kInvoiceFile,
                          {{"INVDATE", "Date"}, {"RETNUM", "No."}, {"CLIENT", "ID"}, {"CLINAME", "Client"}, {"AMOUNT", "Amount"},
                           {"TOTAL", "Total"}});
    FormData& data = list->data();
    const int printed = data.field("PRINTED"), total = data.field("TOTAL"), amount = data.field("AMOUNT");
    double amounts = 0, totals = 0;
    // The second value of the key stands in for a blank date; being so low, it puts undated
    // invoices ahead of the dated ones.
    list->read({KeyPart::Day(0, -32768)}, [&] {
        if (data.raw(printed) == "P") return false;
        amounts += data.number(amount).value_or(0);
        totals += data.number(total).value_or(0);
        return true;
    });
    // Counted from the rows kept, so the label agrees with the list: "Total of 1 invoice", "Total
    // of 3 invoices". With no rows there is no total.
    if (const size_t n = list->keptRows())
        list->add(n, true, {Cell{}, Cell{}, Cell{}, Cell::Count(n, "Total of " + Count(n, "invoice")),
                            Amount(amounts, data.def(amount)), Amount(totals, data.def(total))});
    report.fixedColumns = 2;
    report.rows = std::move(list);
}

void InvoicesPrinted(Report& report, const DateRange& range) {
    auto list = FieldList(report, datafiles::kInvoiceForm, datafiles::kInvoiceFile,
                          {{"INVDATE", "Date"}, {"RETNUM", "No."}, {"CLINAME", "Client"}, {"TOTAL", "Total"}, {"PAID", "Paid"},
                           {"BALANCE", "Balance"}});
    FormData& data = list->data();
    const int date = data.field("INVDATE"), printed = data.field("PRINTED");
    const int total = data.field("TOTAL"), paid = data.field("PAID"), balance = data.field("BALANCE");
    double sums[3] = {0, 0, 0};
    list->read({KeyPart::Day(0, 0)}, [&] {
        const auto day = data.number(date);
        if (data.raw(printed) != "P" || !day || !range.contains(static_cast<int>(*day))) return false;
        sums[0] += data.number(total).value_or(0);
        sums[1] += data.number(paid).value_or(0);
        sums[2] += data.number(balance).value_or(0);
        return true;
    });
    if (const size_t n = list->keptRows())
        list->add(n, true, {Cell{}, Cell{}, Cell::Count(n, "Total of " + Count(n, "invoice")), Amount(sums[0], data.def(total)),
                            Amount(sums[1], data.def(paid)), Amount(sums[2], data.def(balance))});
    report.fixedColumns = 2;
    report.rows = std::move(list);
}

// Status code -> its text, from the live codes of the status table.
std::shared_ptr<const std::map<std::string, std::string, std::less<>>> StatusTexts() {
    FormData status(datafiles::kStatusForm, datafiles::kStatusFile);
    const int code = status.field("CODE"), text = status.field("TEXT");
    // Shared so that the status column can go on using it once Returns has ended. The transparent
    // std::less<> lets a string_view be looked up without building a string. When a code occurs
    // twice, emplace keeps the first text.
    auto texts = std::make_shared<std::map<std::string, std::string, std::less<>>>();
    std::string scratch;
    status.visit([&] {
        if (!status.deleted()) texts->emplace(std::string(status.raw(code)), Shown(status.cell(text, scratch)));
    });
    return texts;
}

// The returns not yet filed, with the columns that say which return it is.
enum class Order { Number, DueDate, Status };
// Positions of the first two columns that ReturnList's constructor adds; its order of calls must
// agree with them.
constexpr size_t kNumber = 0, kClient = 1;

// The members depend on their order: data refers into the list, and filed is looked up through
// data. Moving list into report.rows leaves data valid, because the ListRows object itself stays
// where it is.
struct ReturnList {
    std::unique_ptr<ListRows> list = std::make_unique<ListRows>(datafiles::kReturnForm, datafiles::kReturnFile);
    FormData& data = list->data();
    Report& report;
    int filed = data.field("FILED");

    explicit ReturnList(Report& report) : report(report) {
        column("RETNUM", "No.");
        column("CLIENT", "ID");
        column("CLINAME", "Client");
        report.fixedColumns = 3;
    }
    size_t column(std::string_view field, std::string heading) {
        report.columns.push_back(Column{std::move(heading)});
        return list->column(data.field(field));
    }
    // A return counts as active while its filed field holds no value.
    bool active() const { return !data.number(filed); }
    // Capitalised before comparing, so a stored "y" counts as well as "Y"; a blank or other letter
    // does not.
    bool marked(int toggle) const { return Upper(TrimmedField(data.bytes(toggle))) == "Y"; }
};

// marked: the toggle a return must have on, empty for every active return.
void Returns(Report& report, Order order, std::string_view marked) {
    ReturnList returns(report);
    returns.column("RETTYPE", "Type");
    const size_t code = returns.column("STATUS", "S");
    const auto texts = StatusTexts();
    // Runs when a row is shown, reading the code from column 4 of that row. A code without a live
    // entry in the status table leaves the cell empty.
    const size_t text = returns.list->column([texts, code](const ListRows::Kept& row) {
        const auto found = texts->find(TrimmedField(row.bytes(code)));
        return found == texts->end() ? Cell{} : Cell::Text(found->second);
    });
    report.columns.push_back(Column{"Status"});
    const size_t due = returns.column("DUE", "Due");
    returns.column("PREPARER", "Prep");
    // 0 means that no toggle is asked for, and the test given to read relies on that.
    const int toggle = marked.empty() ? 0 : returns.data.field(marked);
    // The return number is the base key; status or due date goes in front of it, leaving the
    // number to order returns that tie.
    std::vector<KeyPart> key = {KeyPart::Text(kNumber)};
    if (order == Order::Status) key.insert(key.begin(), KeyPart::Text(code));
    // Blank due dates come last.
    if (order == Order::DueDate) key.insert(key.begin(), KeyPart::Day(due, 99999));
    returns.list->read(key, [&] { return returns.active() && (toggle == 0 || returns.marked(toggle)); });
    if (order == Order::Status) {
        // A heading row with the count before each group of one status code.
        ListRows& list = *returns.list;
        // Statuses A, A, B in the kept rows give the groups (0, 2) and (2, 1). This relies on the
        // status being the first sort key; otherwise one code could get several headings.
        std::vector<std::pair<size_t, size_t>> groups;  // first row, rows
        std::string last;
        for (size_t n = 0; n < list.keptRows(); ++n) {
            const std::string_view status = TrimmedField(list.kept(n).bytes(code));
            // The check for n == 0 is needed because a blank first status equals the empty
            // starting value of last, and back() below must have a group to refer to.
            if (n == 0 || status != last) groups.emplace_back(n, 0);
            ++groups.back().second;
            last = status;
        }
        std::vector<Cell> cells;
        for (const auto& [first, rows] : groups) {
            // The group's first row is rendered to borrow its code and status text for the
            // heading, so both match the rows beneath.
            list.keptCells(first, cells);
            const std::string count = Count(rows, "return");
            std::vector<Cell> heading(report.columns.size());
            heading[code] = cells[code];
            heading[text] = cells[text].text.empty() ? Cell::Text("(no status text)") : cells[text];
            heading[due] = Cell::Count(rows, count);
            // first counts kept rows, so headings added for earlier groups do not shift the later
            // positions.
            list.add(first, true, heading);
        }
    }
    report.rows = std::move(returns.list);
}

void ReturnsNeedingInfo(Report& report) {
    ReturnList returns(report);
    // The telephone numbers of the clients listed, by their identifier.
    using Phones = std::unordered_map<std::string, std::pair<std::string, std::string>>;
    // The column functions hold this map while it is still empty. It is filled at the end of the
    // function, before the report is handed back to be shown.
    auto phones = std::make_shared<Phones>();
    for (const bool home : {true, false}) {
        returns.list->column([phones, home](const ListRows::Kept& row) {
            const auto found = phones->find(std::string(TrimmedField(row.bytes(kClient))));
            if (found == phones->end()) return Cell{};
            return Cell::Text(home ? found->second.first : found->second.second);
        });
        report.columns.push_back(Column{home ? "Home phone" : "Work phone"});
    }
    returns.column("DUE", "Due");
    const int moreInfo = returns.data.field("MOREINFO");
    returns.list->read({KeyPart::Text(kNumber)}, [&] { return returns.active() && returns.marked(moreInfo); });
    // Collecting the identifiers first means one pass over the client file is enough, and
    // telephone numbers are kept just for clients on the list.
    std::unordered_set<std::string> wanted;
    for (size_t n = 0; n < returns.list->keptRows(); ++n) wanted.emplace(TrimmedField(returns.list->kept(n).bytes(kClient)));
    FormData clients(datafiles::kClientForm, datafiles::kClientFile);
    const int clientId = clients.field("CLIENT"), phone = clients.field("PHONE"), work = clients.field("WORKPH");
    std::string scratch;
    clients.visit([&] {
        if (clients.deleted()) return;
        std::string id(clients.raw(clientId));
        // When two live client records share an identifier, the first one visited supplies the
        // numbers.
        if (!wanted.contains(id) || phones->contains(id)) return;
        // Held in its own string before scratch is used again for the work number.
        std::string home = Shown(clients.cell(phone, scratch));
        phones->try_emplace(std::move(id), std::move(home), Shown(clients.cell(work, scratch)));
    });
    report.rows = std::move(returns.list);
}

}  // namespace

const std::vector<ReportInfo>& Catalogue() { return kCatalogue; }

// Matches in any letter case, so "ret1" finds RET1; an unknown name gives nullopt. The caller
// receives a copy of the catalogue entry.
std::optional<ReportInfo> FindReport(std::string_view name) {
    const std::string wanted = Upper(name);
    for (const auto& info : kCatalogue)
        if (info.name == wanted) return info;
    return std::nullopt;
}

// The heading data is filled in first, then the branch for the name adds columns and rows. The
// range matters only to EMPLOY3 and INV2, and it is titled only for entries with needsDates. A
// name without a branch comes back with no rows set.
Report MakeReport(const ReportInfo& info, const DateRange& range) {
    Report report;
    report.name = std::string(info.name);
    report.title = std::string(info.title);
    report.office = OfficeName();
    report.date = console::DateString();
    if (info.needsDates) report.range = RangeTitle(range);
    const std::string_view name = info.name;
    if (name == "CLIENT1") Clients1(report);
    else if (name == "CLIENT2") Clients2(report);
    else if (name == "EMPLOY1") Employees1(report);
    else if (name == "EMPLOY2") Employees2(report);
    else if (name == "EMPLOY3") EmployeeProduction(report, range);
    else if (name == "INV1") InvoicesPending(report);
    else if (name == "INV2") InvoicesPrinted(report, range);
    else if (name == "RET1") Returns(report, Order::Number, "");
    else if (name == "RET2") Returns(report, Order::DueDate, "URGENT");
    else if (name == "RET3") Returns(report, Order::Status, "");
    else if (name == "RET4") ReturnsNeedingInfo(report);
    return report;
}

}  // namespace reports
