#pragma once
// INVINP.DB, the invoices: 262-byte records of the form INVINP, one for a return's time billed.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kInvoiceForm = "INVINP";
inline constexpr const char* kInvoiceFile = "INVINP.DB";
inline constexpr int kInvoiceRecordLength = 262;

inline constexpr RecordSlot kInvoiceDateSlot{1, 2};  // day number
inline constexpr RecordSlot kInvoiceNumberSlot{3, 4};  // the return's number
inline constexpr RecordSlot kInvoiceClientSlot{7, 4};
inline constexpr RecordSlot kInvoiceClientNameSlot{11, 27};
inline constexpr RecordSlot kInvoiceDescriptionSlot{38, 24};
inline constexpr RecordSlot kInvoiceAmountSlot{70, 8};  // 8-byte real
inline constexpr RecordSlot kInvoiceTermsTextSlot{79, 35};
inline constexpr RecordSlot kInvoiceTotalSlot{114, 8};  // 8-byte real
inline constexpr RecordSlot kInvoicePrintedSlot{261, 1};
inline constexpr char kPrintedMark = 'P';

}  // namespace datafiles
