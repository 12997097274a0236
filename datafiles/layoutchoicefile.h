#pragma once
// FORMSEL.DB, the invoice layout chosen with Set Up Forms: one 3-byte record of the form FORMSEL,
// a byte each for the layouts P, Q and S, the chosen one holding its letter.
#include "datafiles/record.h"

namespace datafiles {

inline constexpr const char* kLayoutChoiceForm = "FORMSEL";
inline constexpr const char* kLayoutChoiceFile = "FORMSEL.DB";
inline constexpr int kLayoutChoiceRecordLength = 3;
inline constexpr char kLayoutLetters[] = {'P', 'Q', 'S'};  // byte i holds letter i when chosen

}  // namespace datafiles
