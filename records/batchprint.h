#pragma once
// Printing invoices on the plain-paper page: the page itself (which the invoice screen prints
// as its layout P too), and the batch of every unprinted invoice of a range of dates, two
// copies each, marked printed in INVINP.DB once its copies were delivered.
#include <string>
#include <string_view>

#include "datafiles/invoicefile.h"
#include "platform/printer.h"
#include "records/recordfile.h"

namespace records {

inline constexpr char kPrinterEsc = 27;  // ESC, which starts each printer control sequence

// A field's text as it may reach the printer: control bytes (NUL, ESC, form feed, ...) would
// steer the printer instead of printing, so each becomes a blank.
std::string PrintableField(std::string_view text);
// The steps the invoice pages are made of, on the program's printer: a text made printable,
// the same from a column on ("col n"), and line ends.
void PrintField(std::string_view text);
void PrintFieldAt(int column, std::string_view text);
void PrintLineEnds(int count);

// Name, street, city, state and ZIP of record 1 of COMPINF.DBF at their stored widths (30, 30,
// 20, 2 and 5), blank when there is no such record.
struct CompanyAddress {
    std::string name, street, city, state, zip;
};
CompanyAddress ReadCompanyAddress();

// The texts of one plain-paper invoice, printed as they are (each made printable).
struct PlainInvoicePage {
    CompanyAddress company;
    std::string invoiceNumber, date, customer;
    std::string clientName, street, city, state, zip;
    std::string description, amount, total, terms;
};
// Where the two pages differ: the description straight after the sequences that end emphasized
// print (0) or at a column, and the column of "Total: ".
struct PlainPageColumns {
    int description;
    int total;
};
// The page under the printer's line rules, from ESC "C" 64 to the lone ESC after the form feed.
void PrintPlainInvoicePage(const PlainInvoicePage& page, PlainPageColumns columns);

// The amount in a picture such as "$$#######.##": rounded to cents, right-aligned, the dollar
// sign before the first digit, a minus before the dollar sign. Wider than the picture, it is
// printed in full; a value that is no number prints as asterisks across the picture.
std::string PictureAmount(double value, const std::string& picture);

// Ends the printer job when it goes out of scope, so that what was printed reaches the printer
// even when an error stops the printing; finish() ends it reporting failures.
class PrinterJob {
public:
    PrinterJob() = default;
    ~PrinterJob();
    PrinterJob(const PrinterJob&) = delete;
    PrinterJob& operator=(const PrinterJob&) = delete;
    void finish();

private:
    bool finished_ = false;
};

// The batch stopped at an invoice that did not print. words() says which invoice, why, and that
// it and every later one stay unmarked, for the error handler to show in place of a form.
class InvoiceNotPrinted : public platform::PrinterFailure {
public:
    InvoiceNotPrinted(std::string_view invoice, std::string_view client, int printedBefore,
                      const platform::PrinterFailure& failure);
    const std::string& words() const { return words_; }

private:
    std::string words_;
};

// Every live invoice of invoiceFile + ".DB" whose printed mark is not "P" and whose date lies
// from firstDate to lastDate (month-day-year texts; a blank one leaves its end of the range open,
// a bad first date is the lowest day number), in record order, each printed twice as a printer
// job of its own and marked "P" once the job has delivered, with the screens OPENING and BATINV
// up and the count printed so far on BATINV. A printer failure stops the batch with
// InvoiceNotPrinted. When none was printed, invoiceFile becomes "ERROR". Every file is closed at
// the end.
void PrintInvoiceBatch(std::string& invoiceFile, const std::string& firstDate, const std::string& lastDate);

}  // namespace records
