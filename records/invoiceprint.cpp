/*
 * Prints one invoice as a printer job, and runs the form that asks for two dates and prints a
 * batch. Both paths take the settings afresh just before printing, so output goes to the target
 * the settings file holds at that moment. A single invoice draws on the header and on the form's
 * field texts, and comes out either as a plain page or on a preprinted form, as the caller's
 * layout letter says.
 */
#include "records/invoiceprint.h"

#include "console/runtime.h"
#include "console/strings.h"
#include "datafiles/layoutchoicefile.h"
#include "forms/formedit.h"
#include "forms/formload.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/printer.h"
#include "platform/settings.h"
#include "records/batchprint.h"
#include "records/conventions.h"
#include "records/recordfile.h"

namespace records {
namespace {

// A field number outside the table gives an empty text; a negative one does too, because the cast
// turns it into a very large index.
std::string FieldText(const forms::FieldTextTable& texts, int field) {
    return static_cast<size_t>(field) < texts.size() ? texts[static_cast<size_t>(field)].value : std::string();
}


std::string Trimmed(std::string_view text) { return std::string(TrimmedField(text)); }

void PrintPlain(const InvoicePrintHeader& header, const forms::FieldTextTable& texts) {
    PlainInvoicePage page;
    page.company = ReadCompanyAddress();
    page.invoiceNumber = header.invoiceNumber;
    page.date = header.invoiceDate;
    page.customer = header.customer;
    page.clientName = header.clientName;
    page.street = header.street;
    page.city = header.city;
    page.state = header.state;
    page.zip = header.zip;
    page.description = header.description;
    page.amount = FieldText(texts, invoicefield::kAmount);
    page.total = FieldText(texts, invoicefield::kTotal);
    page.terms = FieldText(texts, invoicefield::kTermsText);
    PrintPlainInvoicePage(page, {0, 56});
}

// Layouts Q and S down to the third amount.
void PrintPreprintedForm(const InvoicePrintHeader& header, const forms::FieldTextTable& texts) {
    // The output runs strictly downwards, so each line-end count places everything after it. The
    // counts here add up to 33 (2+1+2+3+5+15+4+1), and PrintInvoice adds the rest for its layout.
    platform::Printer& printer = platform::printer();
    printer.print(std::string{kPrinterEsc, 'C', kPrinterEsc});  // page length 27
    printer.print(std::string{kPrinterEsc, 'E'});
    PrintLineEnds(2);
    PrintFieldAt(5, header.clientName);
    PrintFieldAt(48, header.clientName);
    printer.lineEnd();
    PrintFieldAt(5, header.street);
    PrintFieldAt(48, header.street);
    PrintLineEnds(2);
    PrintFieldAt(5, header.city);
    PrintFieldAt(20, header.state);
    PrintFieldAt(25, header.zip);
    PrintLineEnds(3);
    PrintFieldAt(20, header.invoiceDate);
    PrintFieldAt(35, header.invoiceNumber);
    PrintFieldAt(53, header.invoiceDate);
    PrintLineEnds(5);
    const std::string amount = FieldText(texts, invoicefield::kAmount);
    PrintFieldAt(5, FieldText(texts, invoicefield::kService));
    PrintFieldAt(67, amount);
    PrintLineEnds(15);
    PrintFieldAt(67, amount);
    PrintLineEnds(4);
    PrintFieldAt(67, amount);
    printer.lineEnd();
}

void PrintCompanyCentred() {
    const CompanyAddress company = ReadCompanyAddress();
    const std::string name = Trimmed(company.name), street = Trimmed(company.street), city = Trimmed(company.city),
                      state = Trimmed(company.state), zip = Trimmed(company.zip);
    PrintFieldAt(console::CentredColumn(static_cast<int>(name.size())), name);
    platform::printer().lineEnd();
    PrintFieldAt(console::CentredColumn(static_cast<int>(street.size())), street);
    platform::printer().lineEnd();
    // Centred around column 40 over the joined width, the 4 being the two pairs of blanks: lengths
    // 11, 2 and 5 make 22, half is 11, and the text starts at column 29.
    PrintFieldAt(40 - static_cast<int>(city.size() + state.size() + zip.size() + 4) / 2, city + "  " + state + "  " + zip);
    platform::printer().lineEnd();
}

// A print goes where the settings file says now: a printer changed since start-up needs no
// restart.
void TakeSettingsAgain() {
    // The reload comes first, since the two lines after it copy values out of the settings.
    platform::ReloadSettings();
    console::SetSound(platform::settings().sound);
    platform::printer().setTarget(platform::settings().printer);
}

}  // namespace

char ChosenInvoiceLayout() {
    if (!platform::DataFileExists(kLayoutChoiceFile)) return 'P';
    DirectFile file(kLayoutChoiceFile, kLayoutChoiceRecordLength);
    const std::string record =
        file.recordCount() >= 1 ? file.read(1) : std::string(kLayoutChoiceRecordLength, ' ');
    // Offsets count from 0, so the record's first byte is skipped. Q is tested first and wins when
    // both bytes are set.
    if (TrimmedField(std::string_view(record).substr(1, 1)) == "Q") return 'Q';
    if (TrimmedField(std::string_view(record).substr(2, 1)) == "S") return 'S';
    return 'P';
}

void PrintInvoice(char layout, const InvoicePrintHeader& header, const forms::FieldTextTable& invoiceTexts) {
    TakeSettingsAgain();
    PrinterJob job;
    if (layout == 'Q' || layout == 'S') {
        PrintPreprintedForm(header, invoiceTexts);
        // Both branches move on nine lines, Q as 5 + 3 from PrintCompanyCentred + 1, so either
        // layout ends 42 lines below its start.
        if (layout == 'Q') {
            PrintLineEnds(5);
            PrintCompanyCentred();
            PrintLineEnds(1);
        } else {
            PrintLineEnds(9);
        }
        // Esc F ends the emphasized print that Esc E began in PrintPreprintedForm; without it
        // later output could stay bold.
        platform::printer().print(std::string{kPrinterEsc, 'F'});
    } else {
        PrintPlain(header, invoiceTexts);
    }
    job.finish();
}

void PrintInvoicesScreen(forms::FormScreen& screen) {
    forms::DrawBackdrop();
    if (forms::AskForm(screen.libraryFile, "PRINTRE", screen.setup) != 1) return;
    forms::LoadForm(screen.libraryFile, "PRINTINV", screen.texts, screen.defs);
    screen.state = forms::FormEditState{};
    forms::StartNewRecord(screen);
    for (;;) {
        forms::EditOnce(screen);
        if (screen.state.key == forms::keys::kEsc) {
            forms::FinishScreen(screen);
            return;
        }
        if (screen.state.key != forms::keys::kF10) continue;
        // The string takes the form name in and brings the outcome back: "ERROR" after the call
        // leads to the warning and the NOINV form.
        std::string invoiceFile = kInvoiceForm;
        TakeSettingsAgain();
        PrintInvoiceBatch(invoiceFile, Trimmed(FieldText(screen.texts, 1)), Trimmed(FieldText(screen.texts, 2)));
        if (invoiceFile == "ERROR") {
            forms::PlayWarning();
            forms::AskForm(screen.libraryFile, "NOINV", screen.setup);
        }
        // F10 leaves by this throw whether or not the batch reported an error; FinishScreen runs
        // on the Esc path alone.
        throw platform::ReturnToMainScreen{};
    }
}

}  // namespace records
