#pragma once
// Invoices on the printer: one invoice from the invoice screen in the layout chosen with Set Up
// Forms, and the Print Invoices entry of the Invoices menu, which prints a batch by date.
#include "formmodel/form.h"
#include "forms/formscreen.h"
#include "records/invoiceheader.h"

namespace records {

// The fields of the invoice form that are printed besides the header.
namespace invoicefield {
constexpr int kService = 6, kAmount = 8, kTermsText = 10, kTotal = 11;
}

// From record 1 of FORMSEL.DB: 'Q' when its byte 1 (blanks and NULs trimmed) is "Q", else 'S'
// when byte 2 is "S", else 'P' (also when there is no such record).
char ChosenInvoiceLayout();

// Prints the invoice in layout 'P' (plain paper, company at the top, the header's description),
// 'Q' (preprinted form, company centred at the foot) or 'S' (preprinted form with the company
// on it; both with field 6 as the texts hold it, which the caller stores first) as one printer
// job, to the printer the settings file names as the print starts, and only prints: it returns
// once the job was delivered, and a printer failure throws before the caller marks or saves
// anything.
void PrintInvoice(char layout, const InvoicePrintHeader& header, const forms::FieldTextTable& invoiceTexts);

// Print Invoices: the question PRINTRE over the backdrop, then the PRINTINV form until Esc or
// F10, which prints the batch of its two dates, to the printer the settings file names then,
// and goes back to the main screen (re-entry).
void PrintInvoicesScreen(forms::FormScreen& screen);

}  // namespace records
