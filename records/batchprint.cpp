/*
 * Prints the invoices of a date range that are neither deleted nor already printed, two copies
 * each, and marks them in the invoice file. PrintInvoiceBatch scans the file; for a chosen record
 * BatchPage joins the invoice with the client's and the company's address, PrintPlainInvoicePage
 * sends the page to the shared printer, and a PrinterJob closes the job. The mark is written only
 * after that close has succeeded. A printer failure leaves as InvoiceNotPrinted and ends the scan,
 * while the marks already written stay.
 */
#include "records/batchprint.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "console/dates.h"
#include "console/strings.h"
#include "console/video.h"
#include "datafiles/clientfile.h"
#include "datafiles/companyfile.h"
#include "formmodel/fieldconvert.h"
#include "formmodel/lebytes.h"
#include "forms/formscreen.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "records/conventions.h"
#include "records/recordfile.h"

namespace records {
namespace {

const std::string kAmountPicture = "$$#######.##";
const std::string kTotalPicture = "$$########.##";
constexpr int kCountRow = 13;  // the empty line of BATINV
constexpr int kCountLeft = 19, kCountWidth = 42;
constexpr int kCountAttr = 0x1F;

// A date the form left empty: that end of the range is open.
bool IsBlankDate(std::string_view text) {
    const std::string_view trimmed = TrimmedField(text);
    return trimmed.empty() || trimmed == TrimmedField(forms::kBlankDateText);
}

double Double(std::string_view record, RecordSlot slot) {
    return forms::GetDouble(reinterpret_cast<const uint8_t*>(record.data() + slot.offset));
}

// The stored day number, on the same scale as console::DateToDays, so the two can be compared
// directly.
int Day(std::string_view record) {
    return forms::GetInt16(reinterpret_cast<const uint8_t*>(record.data() + kInvoiceDateSlot.offset));
}

// Sends one escape sequence for each letter: "EG" goes out as ESC E, ESC G. In ESC/P these switch
// on emphasized and double-strike printing, and "FH" switches both off again.
void Sequence(const char* letters) {
    for (const char* c = letters; *c != '\0'; ++c) platform::printer().print(std::string{kPrinterEsc, *c});
}

struct ClientAddress {
    std::string street, city, state, zip;
};

// The first client record of each identifier, deleted ones included.
std::unordered_map<std::string, ClientAddress> ClientAddresses() {
    std::unordered_map<std::string, ClientAddress> found;
    // Without a client file the map stays empty, and the invoices print with no client address.
    if (!platform::DataFileExists(kClientFile)) return found;
    DirectFile clients(kClientFile, kClientRecordLength);
    ScanRecords(clients.number(), kClientRecordLength, clients.recordCount(), [&](int32_t, std::string_view record) {
        // try_emplace keeps the entry already there, so a later record with the same identifier
        // changes nothing. The key is trimmed here and in the batch's lookup alike, so padding
        // cannot keep the two apart.
        found.try_emplace(std::string(TrimmedField(kClientIdSlot.of(record))),
                          ClientAddress{std::string(kClientStreetSlot.of(record)), std::string(kClientCitySlot.of(record)),
                                        std::string(kClientStateSlot.of(record)), std::string(kClientZipSlot.of(record))});
        return true;
    });
    return found;
}

// The client's name comes from the invoice and only the address from the client file, so an
// invoice whose client is not found still carries its name.
PlainInvoicePage BatchPage(std::string_view record, const CompanyAddress& company, const ClientAddress& client) {
    PlainInvoicePage page;
    page.company = company;
    page.invoiceNumber = TrimmedField(kInvoiceNumberSlot.of(record));
    page.date = console::DaysToDate(Day(record));
    page.customer = kInvoiceClientSlot.of(record);
    page.clientName = kInvoiceClientNameSlot.of(record);
    page.street = client.street;
    page.city = client.city;
    page.state = client.state;
    page.zip = client.zip;
    page.description = kInvoiceDescriptionSlot.of(record);
    page.amount = PictureAmount(Double(record, kInvoiceAmountSlot), kAmountPicture);
    page.total = PictureAmount(Double(record, kInvoiceTotalSlot), kTotalPicture);
    page.terms = kInvoiceTermsTextSlot.of(record);
    return page;
}

void ShowCount(int printed) {
    std::string text = std::to_string(printed) + (printed == 1 ? " invoice printed" : " invoices printed");
    // "1 invoice printed" has 17 characters and gets 12 blanks before it and 13 after. Filling the
    // whole width wipes out the text shown before.
    const size_t left = (kCountWidth - text.size()) / 2;
    text = std::string(left, ' ') + text;
    text.resize(kCountWidth, ' ');
    console::PrintAt(text, kCountRow, kCountLeft, kCountAttr);
}

}  // namespace

// Control characters become blanks one for one, so the columns hold and an ESC inside a record
// cannot reach the printer as a command. The cast keeps bytes from 128 up, which are negative
// where char is signed and would otherwise be blanked.
std::string PrintableField(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (static_cast<unsigned char>(c) < 32 || c == 127) c = ' ';
    return out;
}

void PrintField(std::string_view text) { platform::printer().print(PrintableField(text)); }

void PrintFieldAt(int column, std::string_view text) {
    platform::printer().col(column);
    PrintField(text);
}

void PrintLineEnds(int count) {
    for (int i = 0; i < count; ++i) platform::printer().lineEnd();
}

// With no company file, or an empty one, the fields are cut from a record of blanks, so each comes
// back blank at its full length.
CompanyAddress ReadCompanyAddress() {
    std::string record(kCompanyRecordLength, ' ');
    if (platform::DataFileExists(kCompanyFile)) {
        DirectFile company(kCompanyFile, kCompanyRecordLength);
        if (company.recordCount() >= 1) record = company.read(1);
    }
    return {std::string(kCompanyNameSlot.of(record)), std::string(kCompanyStreetSlot.of(record)),
            std::string(kCompanyCitySlot.of(record)), std::string(kCompanyStateSlot.of(record)),
            std::string(kCompanyZipSlot.of(record))};
}

// Sends one page at the current place in the open job; closing the job is left to the caller. The
// blank lines fix where each part falls: 57 line ends come before the form feed, so a line added
// above the terms has to be taken from one of the blank runs if the terms are to stay in place.
void PrintPlainInvoicePage(const PlainInvoicePage& page, PlainPageColumns columns) {
    platform::Printer& printer = platform::printer();
    // Commands go to the printer directly, since PrintField would turn the ESC into a blank.
    printer.print(std::string{kPrinterEsc, 'C', 64});
    printer.lineEnd();
    Sequence("EG");
    PrintFieldAt(2, page.company.name);
    PrintFieldAt(60, "Invoice #: ");
    PrintField(page.invoiceNumber);
    printer.lineEnd();
    PrintFieldAt(2, page.company.street);
    PrintFieldAt(60, "Date: ");
    PrintField(page.date);
    printer.lineEnd();
    PrintFieldAt(2, page.company.city);
    PrintFieldAt(22, page.company.state);
    PrintFieldAt(27, page.company.zip);
    PrintFieldAt(60, "Cust Id:");
    PrintField(page.customer);
    printer.lineEnd();
    Sequence("FH");
    PrintLineEnds(6);
    PrintFieldAt(5, page.clientName);
    printer.lineEnd();
    PrintFieldAt(5, page.street);
    printer.lineEnd();
    PrintFieldAt(5, page.city);
    PrintFieldAt(24, page.state);
    PrintFieldAt(28, page.zip);
    PrintLineEnds(2);
    Sequence("EG");
    printer.print("Description Of Service                                                Amount");
    printer.lineEnd();
    // Byte C4 is the horizontal line of the DOS code page 437.
    printer.print(std::string(80, '\xc4'));
    printer.lineEnd();
    Sequence("FH");
    // A column of 0 prints the description wherever the line stands. The batch passes 1, and 57
    // for the total.
    if (columns.description > 0) printer.col(columns.description);
    PrintField(page.description);
    PrintFieldAt(67, page.amount);
    PrintLineEnds(8);
    PrintFieldAt(columns.total, "Total: ");
    PrintField(page.total);
    PrintLineEnds(32);
    printer.print(" Terms:   ");
    PrintField(page.terms);
    printer.lineEnd();
    printer.print("\f");
    printer.lineEnd();
    printer.print(std::string{kPrinterEsc});
    printer.lineEnd();
}

std::string PictureAmount(double value, const std::string& picture) {
    // An infinity or a NaN shows as asterisks over the picture's width, 12 of them for
    // "$$#######.##".
    if (!std::isfinite(value)) return std::string(picture.size(), '*');
    char number[40];
    // 17 significant digits are enough to read back as the same double.
    std::snprintf(number, sizeof number, "%.17g", value);
    const std::string fitted = console::FormatPicture(picture, number);
    // A leading percent sign is how a value too wide for the picture shows itself.
    if (fitted.empty() || fitted.front() != '%') return fitted;
    // Too wide for the picture: every digit, the line grows. The largest double has 309 digits.
    const std::string full = console::FormatPicture("$$" + std::string(320, '#') + ".##", number);
    // Takes off the blanks that the very wide picture puts in front of the number.
    return full.substr(full.find_first_not_of(' '));
}

// Closes the job when an exception has skipped finish. An error from this close is swallowed,
// because one leaving a destructor during unwinding would end the program.
PrinterJob::~PrinterJob() {
    if (finished_) return;
    try {
        platform::printer().close();
    } catch (...) {
        // The error that stopped the printing is the one reported.
    }
}

// The flag is set before the close, so that when close throws, the destructor does not close a
// second time. The error reaches the caller, which must not mark the invoice then.
void PrinterJob::finish() {
    finished_ = true;
    platform::printer().close();
}

InvoiceNotPrinted::InvoiceNotPrinted(std::string_view invoice, std::string_view client, int printedBefore,
                                     const platform::PrinterFailure& failure)
    : platform::PrinterFailure(failure.code(), failure.reason()) {
    // For invoice 1042 with no client and two printed before it, the text starts "Invoice 1042 did
    // not print: ", then gives the reason and "2 invoices before it printed". With none before it
    // that part is left out.
    words_ = "Invoice " + std::string(invoice) + (client.empty() ? "" : " (" + std::string(client) + ")") +
             " did not print: " + failure.reason() + ". The batch stopped there: " +
             (printedBefore == 0 ? "" : std::to_string(printedBefore) + (printedBefore == 1 ? " invoice" : " invoices") +
                                            " before it printed, and ") +
             "this invoice and the ones after it are not marked printed, so the next batch prints them.";
}

// Returns how many invoices were printed. When there were none, invoiceFile is overwritten with
// "ERROR", so the caller must not go on using it as a file name.
int PrintInvoiceBatch(std::string& invoiceFile, const std::string& firstDate, const std::string& lastDate) {
    forms::ShowBackgroundForm("OPENING");
    forms::ShowBackgroundForm("BATINV");
    // An open end becomes the smallest or the largest int, so the range test needs no special
    // case. Both ends are included.
    const int first = IsBlankDate(firstDate) ? std::numeric_limits<int>::min() : console::DateToDays(firstDate);
    const int last = IsBlankDate(lastDate) ? std::numeric_limits<int>::max() : console::DateToDays(lastDate);
    int printed = 0;
    {
        // The inner block ends the life of this file object before closeAll runs below.
        DirectFile invoices(invoiceFile + ".DB", kInvoiceRecordLength);
        std::unordered_map<std::string, ClientAddress> clients;
        CompanyAddress company;
        ScanRecords(invoices.number(), kInvoiceRecordLength, invoices.recordCount(), [&](int32_t number, std::string_view record) {
            if (IsDeleted(record) || TrimmedField(kInvoicePrintedSlot.of(record)) == std::string_view(&kPrintedMark, 1))
                return true;
            const int date = Day(record);
            if (date < first || date > last) return true;
            // The addresses are read at the first invoice to print, so a batch that finds none
            // does not open the client and company files.
            if (printed == 0) {
                clients = ClientAddresses();
                company = ReadCompanyAddress();
            }
            const auto client = clients.find(std::string(TrimmedField(kInvoiceClientSlot.of(record))));
            const PlainInvoicePage page = BatchPage(record, company, client == clients.end() ? ClientAddress{} : client->second);
            // Each invoice is a printer job of its own, marked once the job has delivered both
            // copies: a failure leaves it and every later one unmarked, and a stop between the
            // two prints it again rather than never.
            try {
                // Declared inside the try block, so that when a page fails the job is closed
                // before the handler runs.
                PrinterJob job;
                for (int copy = 0; copy < 2; ++copy) PrintPlainInvoicePage(page, {1, 57});
                job.finish();
            } catch (const platform::PrinterFailure& failure) {
                throw InvoiceNotPrinted(page.invoiceNumber, WithoutTrailingBlanks(page.clientName), printed, failure);
            }
            // The scan hands over a read-only view, so the mark goes into a copy of the record.
            std::string marked(record);
            marked[kInvoicePrintedSlot.offset] = kPrintedMark;
            forms::ChangeSet mark;
            // Marked only as it was printed: another clerk's change meanwhile stands.
            if (invoices.read(number) == record) {
                mark.putRecord(invoices.number(), number, std::move(marked));
                mark.commit();
            }
            // Counted even when the record had changed and was left unmarked, since its copies did
            // print.
            ShowCount(++printed);
            return true;
        });
    }
    if (printed == 0) invoiceFile = "ERROR";
    platform::files().closeAll();
    return printed;
}

}  // namespace records
