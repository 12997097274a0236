#pragma once
// A form bound to its record file (one record = the form's record buffer) and, when the form
// has a Notes field, to the notes file that holds the notes texts by position.
// File failures are thrown as platform::RuntimeError for the application's error handler.
#include <cstdint>
#include <string_view>

#include "formmodel/form.h"
#include "forms/changeset.h"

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

// Reads record n into the record buffer and the first Notes field's text into its value; the
// record counts as brought up (NoteBroughtUp), so that a save over it finds whether another
// clerk changed it since.
// A notes position that is 0, or names no whole slot of the notes file, gives empty notes.
void ReadRecord(int32_t recordNumber, FieldTextTable& texts, FieldDefTable& defs);

// The record buffer put into the change-set as record n, with the first Notes field's text for
// the notes file (the record's own slot reused when it is long enough or ends the file, else a
// new one at the end) and its position put into the buffer. One such record a change-set: the
// slot is chosen from the notes file as it stands. A record number below 1 (63) and notes
// longer than the length word holds (14) are refused before anything is put in.
void PutRecord(ChangeSet& save, int32_t recordNumber, FieldTextTable& texts, FieldDefTable& defs);
// PutRecord on a change-set of its own, committed: the record and its notes are on disk when the
// call returns, the notes before the record that points to them, or as they were.
void WriteRecord(int32_t recordNumber, FieldTextTable& texts, FieldDefTable& defs);

}  // namespace forms
