#pragma once
// What an invoice prints besides its own fields, filled in by the invoice screen as the return
// and its client are looked up; the values keep their last contents between look-ups.
#include <string>

namespace records {

// CP437 texts as the invoice screen holds them.
struct InvoicePrintHeader {
    std::string invoiceNumber, invoiceDate, customer, clientName, street, city, state, zip;
    std::string description;  // the first 23 characters of the return's description
};

}  // namespace records
