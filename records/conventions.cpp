/*
 * Gives the record screens their shared steps for changing fields, asking questions, choosing
 * records and deleting them. The small helpers work on the FormScreen's texts, record buffer and
 * edit state, and the larger ones are built from them. Questions go through AskAndResume, and a
 * refused save comes back as false so that the caller keeps its form.
 */
#include "records/conventions.h"

#include <algorithm>
#include <array>
#include <utility>

#include "console/dates.h"
#include "console/runtime.h"
#include "formmodel/fieldconvert.h"
#include "formmodel/lebytes.h"
#include "forms/formedit.h"
#include "forms/formload.h"
#include "forms/scrndisp.h"
#include "forms/taly15io.h"
#include "menus/lookuplist.h"
#include "platform/files.h"
#include "records/recordfile.h"

namespace records {
namespace {

// Day numbers strictly inside the date range are shown; anything else shows as an empty date.
constexpr int kFirstShownDay = console::kFirstDay + 1, kLastShownDay = console::kLastDay - 1;

// The stored digits in parts, each part trimmed, joined by the separators of the display form.
std::string Grouped(std::string_view stored, std::string_view open, std::array<int, 3> parts,
                    std::array<std::string_view, 2> separators) {
    // With parts 3, 2, 4 the digits 123456789 are cut at 0, 3 and 5, giving 123-45-6789. The
    // stored text must reach at least to the start of the last part, because substr throws beyond
    // the end.
    std::string shown(open);
    size_t at = 0;
    for (size_t part = 0; part < parts.size(); ++part) {
        shown += TrimmedField(stored.substr(at, static_cast<size_t>(parts[part])));
        at += static_cast<size_t>(parts[part]);
        if (part < separators.size()) shown += separators[part];
    }
    return shown;
}

}  // namespace

void PutCursorOn(forms::FormScreen& screen, int16_t field) { screen.state.current = field; }

void PutField(forms::FormScreen& screen, int16_t field, std::string_view value) {
    std::string& shown = screen.text(field);
    shown = value;
    // Pads but never cuts: an empty value in a field 9 wide becomes 9 blanks, and a longer value
    // keeps its length.
    shown.resize(std::max(shown.size(), static_cast<size_t>(screen.defs.at(static_cast<size_t>(field)).width())), ' ');
}

void RequestRepaint(forms::FormScreen& screen) { screen.action = forms::kFormStart; }

void CheckFields(forms::FormScreen& screen, int first, int last) {
    for (int field = first; field <= last; ++field) {
        // Each field starts with its own error of 0 and the result is not looked at, so one that
        // does not convert does not stop those after it.
        int error = 0;
        forms::StoreField(field, screen.texts, screen.defs, error);
    }
    forms::ShowFields(first, last, screen.texts, screen.defs);
}

void ShowAllFromRecord(forms::FormScreen& screen) {
    // Starts at 1 because entry 0 of defs describes the form itself, such as its data file.
    forms::LoadFieldsFromRecord(1, forms::LastFieldIndex(screen.defs), screen.texts, screen.defs);
}

bool Confirmed(forms::FormScreen& screen, const std::string& question) {
    return forms::AskAndResume(screen, question) == 1;
}

void Warn(forms::FormScreen& screen, const std::string& message) {
    forms::PlayWarning();
    forms::AskAndResume(screen, message);
}

// The message appears while the refused text still stands in the field. CheckFields has to follow
// PutField, as it carries the emptied text into the record buffer too.
void RefuseField(forms::FormScreen& screen, int16_t field, const std::string& message) {
    Warn(screen, message);
    PutField(screen, field, "");
    CheckFields(screen, field, field);
    PutCursorOn(screen, field);
}

bool OfferUnsaved(forms::FormScreen& screen, const std::function<bool()>& save) {
    // Read left to right: a form without changes asks nothing, any answer but the first button
    // gives the changes up and returns true, and only a yes runs save, whose result is then the
    // answer.
    return screen.state.recordDirty == 0 || !Confirmed(screen, "SAVENOW") || save();
}

bool LeaveScreen(forms::FormScreen& screen, const std::function<bool()>& save) {
    if (!OfferUnsaved(screen, save)) return false;
    forms::FinishScreen(screen);
    return true;
}

int32_t ChooseByName(forms::FormScreen& screen, const NameIndex& index, const std::string& none) {
    if (index.count() == 0) {
        forms::AskAndResume(screen, none);
        return 0;
    }
    int16_t current = 1, bottom = 18, action = 0;
    std::string key;
    console::Locate(12, 20);
    menus::LookupList(index.names(), current, bottom, key, action, screen.setup);
    if (key != "\r") return 0;  // left with Esc
    return current >= 1 && current <= index.count() ? current : 0;  // 0: a list of blank names only
}

std::optional<ChosenRecord> ChooseLiveRecord(forms::FormScreen& screen, const NameIndex& index, const std::string& none,
                                             const DirectFile& file, const std::function<bool()>& beforeTaking) {
    const int32_t chosen = ChooseByName(screen, index, none);
    if (chosen == 0) return std::nullopt;
    // The list position is not the record number: entry 2 of a sorted index may stand for record
    // 7. The number is taken before beforeTaking runs, so a save that reorders the index cannot
    // switch the record.
    const int32_t number = index.entry(chosen).recordNumber;
    std::string bytes = file.read(number);
    // Tested before beforeTaking, so that nobody is asked to save for a record that cannot be
    // taken.
    if (IsDeleted(bytes)) {
        Warn(screen, "DELETED");
        return std::nullopt;
    }
    if (beforeTaking) {
        if (!beforeTaking()) return std::nullopt;
        bytes = file.read(number);
    }
    return ChosenRecord{chosen, number, std::move(bytes)};
}

int IdentifierClashes(forms::FormScreen& screen, int16_t field, const NameIndex& index, int32_t except) {
    const std::string_view identifier = TrimmedField(screen.text(field));
    if (identifier.empty()) return 0;
    int clashes = 0;
    // If records 3 and 7 both hold the identifier and except is 3, the result is 1.
    for (const IndexEntry& entry : index.entries())
        if (entry.recordNumber != except && TrimmedField(entry.codeText()) == identifier) ++clashes;
    return clashes;
}

std::string StoredDateText(std::string_view record, size_t offset) {
    // Both bytes of the day number must lie in the record: offset 9 in a record of 10 bytes gives
    // the empty date instead of reading past the end.
    if (offset + 2 > record.size()) return forms::kBlankDateText;
    const int days = forms::GetInt16(reinterpret_cast<const uint8_t*>(record.data() + offset));
    return days >= kFirstShownDay && days <= kLastShownDay ? console::DaysToDate(days) : forms::kBlankDateText;
}

std::string StoredSocialSecurityText(std::string_view digits) {
    // Blank digits are caught first, since Grouped would turn them into "--".
    return TrimmedField(digits).empty() ? forms::BlankMaskText(forms::FieldType::SocialSecurity)
                                        : Grouped(digits, "", {3, 2, 4}, {"-", "-"});
}

std::string StoredPhoneText(std::string_view digits) {
    // Grouped would show blank digits as "() -", hence the test.
    return TrimmedField(digits).empty() ? forms::BlankMaskText(forms::FieldType::Phone)
                                        : Grouped(digits, "(", {3, 3, 4}, {") ", "-"});
}

std::optional<std::string> BrowseBackInto(forms::FormScreen& screen, forms::BrowseBack& walk, const DirectFile& file) {
    std::string bytes;
    // The callback answers true for a deleted record, which the walk passes over. It overwrites
    // bytes at each look, so they end up as those of the record the walk stopped on.
    const int32_t record = walk.back(screen, [&](int32_t looked) {
        bytes = file.read(looked);
        return IsDeleted(bytes);
    });
    if (record == 0) return std::nullopt;
    // The record buffer has to be filled before ShowAllFromRecord, which builds the display texts
    // from it.
    forms::ReadRecord(record, screen.texts, screen.defs);
    ShowAllFromRecord(screen);
    RequestRepaint(screen);
    return bytes;
}

Deletion DeleteOnConfirm(forms::FormScreen& screen, std::string_view what, const DirectFile& file, int32_t record,
                         std::optional<std::string> shown) {
    if (!Confirmed(screen, "DELETE")) return Deletion::Declined;
    std::string bytes = shown ? std::move(*shown) : file.read(record);
    // Brings the bytes to exactly one record, which also makes sure there is a byte 0 to mark.
    bytes.resize(static_cast<size_t>(file.recordLength()), ' ');
    bytes[0] = kDeletedMark;
    forms::ChangeSet save;
    save.putRecord(file.number(), record, std::move(bytes));
    try {
        // Only ChangedMeanwhile is handled here; any other exception goes on to the caller, with
        // recordDirty untouched and no message of a deletion.
        save.commit();
    } catch (const forms::ChangedMeanwhile&) {
        forms::ShowChangedRecord(screen, record);
        return Deletion::ChangedMeanwhile;
    }
    // Cleared only after the commit, so that leaving the screen does not offer to save the record
    // just deleted.
    screen.state.recordDirty = 0;
    forms::SaySaved(what, forms::Saved::Deleted, record);
    return Deletion::Deleted;
}

}  // namespace records
