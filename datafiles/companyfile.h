#pragma once
// COMPINF.DBF, the office's own record: one 115-byte record of the form COMPINF, which heads
// the main screen's panel and the invoices.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kCompanyForm = "COMPINF";
inline constexpr const char* kCompanyFile = "COMPINF.DBF";
inline constexpr int kCompanyRecordLength = 115;

inline constexpr RecordSlot kCompanyNameSlot{0, 30};
inline constexpr RecordSlot kCompanyStreetSlot{30, 30};
inline constexpr RecordSlot kCompanyCitySlot{60, 20};
inline constexpr RecordSlot kCompanyStateSlot{80, 2};
inline constexpr RecordSlot kCompanyZipSlot{82, 5};
inline constexpr RecordSlot kCompanyPhoneSlot{87, 14};
inline constexpr RecordSlot kCompanyFaxSlot{101, 14};

}  // namespace datafiles
