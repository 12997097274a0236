#include "records/batchprint.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <unordered_map>

#include "console/dates.h"
#include "console/strings.h"
#include "console/video.h"
#include "formmodel/fieldconvert.h"
#include "formmodel/lebytes.h"
#include "forms/formscreen.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "records/clients.h"
#include "records/conventions.h"
#include "records/recordscan.h"

namespace records {
namespace {

constexpr const char* kCompanyFile = "COMPINF.DBF";
constexpr int kCompanyRecordLength = 115;
constexpr char kPrintedMark = 'P';
const std::string kAmountPicture = "$$#######.##";
const std::string kTotalPicture = "$$########.##";
constexpr int kCountRow = 13;  // the empty line of BATINV
constexpr int kCountLeft = 19, kCountWidth = 42;
constexpr int kCountAttr = 0x1F;

// Places of the invoice record.
struct InvoiceField {
    size_t offset, width;
};
constexpr InvoiceField kDate{1, 2}, kNumber{3, 4}, kClientId{7, 4}, kClientName{11, 27}, kDescription{38, 24},
    kAmount{70, 8}, kTermsText{79, 35}, kTotal{114, 8}, kMark{261, 1};
// Places of the client record.
constexpr InvoiceField kClientKey{3, 4}, kClientStreet{82, 28}, kClientCity{110, 13}, kClientState{123, 2},
    kClientZip{125, 5};

std::string_view Field(std::string_view record, InvoiceField field) { return record.substr(field.offset, field.width); }

// A date the form left empty: that end of the range is open.
bool IsBlankDate(std::string_view text) {
    const std::string_view trimmed = TrimmedField(text);
    return trimmed.empty() || trimmed == TrimmedField(forms::kBlankDateText);
}

double Double(std::string_view record, InvoiceField field) {
    return forms::GetDouble(reinterpret_cast<const uint8_t*>(record.data() + field.offset));
}

void Sequence(const char* letters) {
    for (const char* c = letters; *c != '\0'; ++c) platform::printer().print(std::string{kPrinterEsc, *c});
}

struct ClientAddress {
    std::string street, city, state, zip;
};

// The first client record of each identifier, deleted ones included.
std::unordered_map<std::string, ClientAddress> ClientAddresses() {
    std::unordered_map<std::string, ClientAddress> found;
    if (!platform::DataFileExists("CLIENT.DB")) return found;
    DirectFile clients("CLIENT.DB", kClientRecordLength);
    ScanRecords(clients.number(), kClientRecordLength, clients.recordCount(), [&](int32_t, std::string_view record) {
        found.try_emplace(std::string(TrimmedField(Field(record, kClientKey))),
                          ClientAddress{std::string(Field(record, kClientStreet)), std::string(Field(record, kClientCity)),
                                        std::string(Field(record, kClientState)), std::string(Field(record, kClientZip))});
        return true;
    });
    return found;
}

PlainInvoicePage BatchPage(std::string_view record, const CompanyAddress& company, const ClientAddress& client) {
    PlainInvoicePage page;
    page.company = company;
    page.invoiceNumber = TrimmedField(Field(record, kNumber));
    page.date = console::DaysToDate(forms::GetInt16(reinterpret_cast<const uint8_t*>(record.data() + kDate.offset)));
    page.customer = Field(record, kClientId);
    page.clientName = Field(record, kClientName);
    page.street = client.street;
    page.city = client.city;
    page.state = client.state;
    page.zip = client.zip;
    page.description = Field(record, kDescription);
    page.amount = PictureAmount(Double(record, kAmount), kAmountPicture);
    page.total = PictureAmount(Double(record, kTotal), kTotalPicture);
    page.terms = Field(record, kTermsText);
    return page;
}

void ShowCount(int printed) {
    std::string text = std::to_string(printed) + (printed == 1 ? " invoice printed" : " invoices printed");
    const size_t left = (kCountWidth - text.size()) / 2;
    text = std::string(left, ' ') + text;
    text.resize(kCountWidth, ' ');
    console::PrintAt(text, kCountRow, kCountLeft, kCountAttr);
}

}  // namespace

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

CompanyAddress ReadCompanyAddress() {
    std::string record(kCompanyRecordLength, ' ');
    if (platform::DataFileExists(kCompanyFile)) {
        DirectFile company(kCompanyFile, kCompanyRecordLength);
        if (company.recordCount() >= 1) record = company.read(1);
    }
    const std::string_view r(record);
    return {std::string(r.substr(0, 30)), std::string(r.substr(30, 30)), std::string(r.substr(60, 20)),
            std::string(r.substr(80, 2)), std::string(r.substr(82, 5))};
}

void PrintPlainInvoicePage(const PlainInvoicePage& page, PlainPageColumns columns) {
    platform::Printer& printer = platform::printer();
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
    printer.print(std::string(80, '\xc4'));
    printer.lineEnd();
    Sequence("FH");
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
    if (!std::isfinite(value)) return std::string(picture.size(), '*');
    char number[40];
    std::snprintf(number, sizeof number, "%.17g", value);
    const std::string fitted = console::FormatPicture(picture, number);
    if (fitted.empty() || fitted.front() != '%') return fitted;
    // Too wide for the picture: every digit, the line grows. The largest double has 309 digits.
    const std::string full = console::FormatPicture("$$" + std::string(320, '#') + ".##", number);
    return full.substr(full.find_first_not_of(' '));
}

PrinterJob::~PrinterJob() {
    if (finished_) return;
    try {
        platform::printer().close();
    } catch (...) {
        // The error that stopped the printing is the one reported.
    }
}

void PrinterJob::finish() {
    finished_ = true;
    platform::printer().close();
}

InvoiceNotPrinted::InvoiceNotPrinted(std::string_view invoice, std::string_view client, int printedBefore,
                                     const platform::PrinterFailure& failure)
    : platform::PrinterFailure(failure.code(), failure.reason()) {
    words_ = "Invoice " + std::string(invoice) + (client.empty() ? "" : " (" + std::string(client) + ")") +
             " did not print: " + failure.reason() + ". The batch stopped there: " +
             (printedBefore == 0 ? "" : std::to_string(printedBefore) + (printedBefore == 1 ? " invoice" : " invoices") +
                                            " before it printed, and ") +
             "this invoice and the ones after it are not marked printed, so the next batch prints them.";
}

void PrintInvoiceBatch(std::string& invoiceFile, const std::string& firstDate, const std::string& lastDate) {
    forms::ShowBackgroundForm("OPENING");
    forms::ShowBackgroundForm("BATINV");
    const int first = IsBlankDate(firstDate) ? std::numeric_limits<int>::min() : console::DateToDays(firstDate);
    const int last = IsBlankDate(lastDate) ? std::numeric_limits<int>::max() : console::DateToDays(lastDate);
    int printed = 0;
    {
        DirectFile invoices(invoiceFile + ".DB", kInvoiceRecordLength);
        std::unordered_map<std::string, ClientAddress> clients;
        CompanyAddress company;
        ScanRecords(invoices.number(), kInvoiceRecordLength, invoices.recordCount(), [&](int32_t number, std::string_view record) {
            if (IsDeleted(record) || TrimmedField(Field(record, kMark)) == std::string_view(&kPrintedMark, 1)) return true;
            const int date = forms::GetInt16(reinterpret_cast<const uint8_t*>(record.data() + kDate.offset));
            if (date < first || date > last) return true;
            if (printed == 0) {
                clients = ClientAddresses();
                company = ReadCompanyAddress();
            }
            const auto client = clients.find(std::string(TrimmedField(Field(record, kClientId))));
            const PlainInvoicePage page = BatchPage(record, company, client == clients.end() ? ClientAddress{} : client->second);
            // Each invoice is a printer job of its own, marked once the job has delivered both
            // copies: a failure leaves it and every later one unmarked, and a stop between the
            // two prints it again rather than never.
            try {
                PrinterJob job;
                for (int copy = 0; copy < 2; ++copy) PrintPlainInvoicePage(page, {1, 57});
                job.finish();
            } catch (const platform::PrinterFailure& failure) {
                throw InvoiceNotPrinted(page.invoiceNumber, WithoutTrailingBlanks(page.clientName), printed, failure);
            }
            std::string marked(record);
            marked[kMark.offset] = kPrintedMark;
            forms::ChangeSet mark;
            mark.putRecord(invoices.number(), number, std::move(marked));
            mark.commit();
            ShowCount(++printed);
            return true;
        });
    }
    if (printed == 0) invoiceFile = "ERROR";
    platform::files().closeAll();
}

}  // namespace records
