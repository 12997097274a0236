#pragma once
// What every record screen does the same way around its edit loop. A screen runs on the
// forms::FormScreen that the shell's action frame opened for it, and after each EditOnce acts
// first on state.key (forms::keys: kF2..kF7, kEsc), then on the fields left:
//
//   LeftField(state, k)        field k had the cursor and another field has it now
//   FieldChanged(state, k)     the same, and k's text was edited
//   PutCursorOn(screen, k)     the next call of the edit loop continues on field k
//   PutField(screen, k, text)  field k's text, padded to the field's whole width so that showing
//                              it covers what stood there before
//   RefuseField(screen, k, m)  the warning tune and message m, field k emptied and shown so, the
//                              cursor back in it; the rest of the form, unsaved changes included,
//                              stays as it was
//   RequestRepaint(screen)     the next call draws the whole form again and re-stores every field
//   CheckFields(screen, a, b)  fields a..b converted into the record buffer and shown
//   ShowAllFromRecord(screen)  every field's display text rebuilt from the record buffer
//   Confirmed(screen, form)    the question form answered with its first button
//   Warn(screen, form)         the warning tune, then the message form
//   OfferUnsaved(screen, save) SAVENOW when the form has unsaved changes, and save on a yes
//   LeaveScreen(screen, save)  Esc: the same, and the screen ends unless the save was refused
//   ChooseByName(screen, index, none)  F5's lookup list of the index's names; the entry chosen,
//                              none when the list was left with Esc
//   ChooseLiveRecord(screen, index, none, file)  the same, and the chosen record read from file;
//                              a deleted one is refused with DELETED
//   IdentifierClashes(screen, k, index, except)  the records but except whose identifier in the
//                              index is the one field k holds
//   StoredDateText, StoredSocialSecurityText, StoredPhoneText  a record's stored date, social
//                              security number and telephone number as a retrieved record shows them
//   BrowseBackInto(screen, walk, file)  F6: the walk's next live record brought onto the form
//   DeleteOnConfirm(screen, what, file, record, shown)  F7: the question DELETE, and on Yes the
//                              record marked deleted as a save of its own, and said so, unless
//                              another clerk changed it since the form brought it up
//                              (forms::ShowChangedRecord)
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/browse.h"
#include "forms/formscreen.h"
#include "records/nameindex.h"
#include "records/recordfile.h"

namespace records {

inline bool LeftField(const forms::FormEditState& state, int16_t field) {
    return state.previous == field && state.current != field;
}
inline bool FieldChanged(const forms::FormEditState& state, int16_t field) {
    return LeftField(state, field) && state.fieldEdited != 0;
}

void PutCursorOn(forms::FormScreen& screen, int16_t field);
void PutField(forms::FormScreen& screen, int16_t field, std::string_view value);
void RequestRepaint(forms::FormScreen& screen);
void CheckFields(forms::FormScreen& screen, int first, int last);
void ShowAllFromRecord(forms::FormScreen& screen);

bool Confirmed(forms::FormScreen& screen, const std::string& question);
void Warn(forms::FormScreen& screen, const std::string& message);
void RefuseField(forms::FormScreen& screen, int16_t field, const std::string& message);

// Before the form's unsaved changes are given up: the question "SAVENOW", and on a yes the
// screen's save. false when the save was refused (and did not happen), so that the form stays.
bool OfferUnsaved(forms::FormScreen& screen, const std::function<bool()>& save);
// Esc: OfferUnsaved, then the end of the screen (FinishScreen); false, the screen going on with
// the form as it was, when the save was refused.
bool LeaveScreen(forms::FormScreen& screen, const std::function<bool()>& save);

// The lookup list of the index's names below row 12, column 20 and down to row 18 at most,
// from entry 1, kept until Enter (or a double click), which takes the entry highlighted, or Esc
// (or a right double click), which takes none. With no entries the message form `none` is shown
// instead. The entry chosen (1-based), or 0.
int32_t ChooseByName(forms::FormScreen& screen, const NameIndex& index, const std::string& none);

// The entries of the index but record except's whose identifier is field k's, both trimmed; 0
// for an empty field. Deleted records count: a deleted record keeps its identifier. except is 0
// or the record being changed, whose own identifier is no clash.
int IdentifierClashes(forms::FormScreen& screen, int16_t field, const NameIndex& index, int32_t except);

// The day number at offset as its date when it lies strictly inside the date range, else the
// empty date.
std::string StoredDateText(std::string_view record, size_t offset);
// 9 stored digits as 123-45-6789 and 10 as (212) 555-1234, each part with blanks and NULs
// trimmed; all blank gives the field's empty mask.
std::string StoredSocialSecurityText(std::string_view digits);
std::string StoredPhoneText(std::string_view digits);

// A record chosen from F5's list: its entry in the index (as the index stood when it was chosen),
// its number and its bytes.
struct ChosenRecord {
    int32_t entry;
    int32_t number;
    std::string bytes;
};
// ChooseByName, then the chosen entry's record read from file. Nothing when nothing was chosen,
// or when the record is marked deleted, which is said with the DELETED message form and leaves
// the form as it was. A screen whose form the record replaces gives beforeTaking, which runs
// before a live record is taken (OfferUnsaved, typically): false leaves the form as it was,
// and after it the record is read again, as the save may have rewritten it.
std::optional<ChosenRecord> ChooseLiveRecord(forms::FormScreen& screen, const NameIndex& index, const std::string& none,
                                             const DirectFile& file, const std::function<bool()>& beforeTaking = {});

// F6: one step of the walk back over the file; a live record is read onto the form with its
// notes, every field shown from it and the form drawn again. Its bytes as read, or nothing when
// no record was brought.
std::optional<std::string> BrowseBackInto(forms::FormScreen& screen, forms::BrowseBack& walk, const DirectFile& file);

// F7: the question DELETE; answered Yes, the record marked deleted (byte 0 made kDeletedMark,
// blank-padded to the record length) as a save of its own, and nothing left unsaved on the form.
// `shown` is the record as the screen read it; without it the record is read once the question
// is answered (record 0, nothing on the form, is the runtime's error 63). Deleted, the line at
// the foot of the screen says so of `what` ("Client record 7 deleted"). A record that another
// clerk changed since the form brought it up is left as it is, and shown so on the form.
enum class Deletion { Deleted, Declined, ChangedMeanwhile };
Deletion DeleteOnConfirm(forms::FormScreen& screen, std::string_view what, const DirectFile& file, int32_t record,
                         std::optional<std::string> shown = std::nullopt);

}  // namespace records
