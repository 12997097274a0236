#pragma once
// A form bound to its record file (one record = the form's record buffer) and, when the form
// has a Notes field, to the notes file that holds the notes texts by position.
// File failures are thrown as platform::RuntimeError for the application's error handler.
#include <cstdint>
#include <functional>
#include <string_view>

#include "formmodel/form.h"

namespace forms {

// The first Notes field of the form's own fields, 0 when there is none: the one whose text the
// notes file holds.
int FirstNotesField(const FieldDefTable& defs);

// Opens base + ".DB" (created empty when missing) with the form's record length and, for a
// form with a Notes field, base + ".NOT"; their file numbers go into dataFile and notesFile.
void OpenRecordFile(std::string_view baseName, FieldTextTable& texts, FieldDefTable& defs);
// The same with base + ".DBF".
void OpenRecordFileDbf(std::string_view baseName, FieldTextTable& texts, FieldDefTable& defs);

// Records in the bound record file: its length divided by the record length.
int32_t RecordCount(const FieldDefTable& defs);

// Reads record n into the record buffer and the first Notes field's text into its value.
// A notes position that is 0, or names no whole slot of the notes file, gives empty notes.
void ReadRecord(int32_t recordNumber, FieldTextTable& texts, FieldDefTable& defs);

// Stores the first Notes field's text in the notes file, puts its position into the record
// buffer and writes the buffer as record n. Both are on disk when the call returns, the notes
// before the record that points to them. `then` is the rest of a save that stands or falls with
// the record (its index, the time it bills): when that fails, the record and its notes are put
// back as they were, unless the failure is platform::NotFlushed, whose part stands.
void WriteRecord(int32_t recordNumber, FieldTextTable& texts, FieldDefTable& defs,
                 const std::function<void()>& then = {});

}  // namespace forms
