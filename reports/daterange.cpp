#include "reports/daterange.h"

#include <string>

#include "console/dates.h"
#include "console/video.h"
#include "formmodel/fieldconvert.h"
#include "forms/formedit.h"
#include "forms/formload.h"
#include "forms/formscreen.h"
#include "reports/formdata.h"

namespace reports {
namespace {

constexpr int kFirstField = 1, kLastField = 2;
// Under the dates, inside the form's window.
constexpr int kMessageRow = 14, kMessageColumn = 19, kMessageAttr = 0x1E;

// Empty, or only the mask of a blank date ("  -  -19  ").
bool Blank(const std::string& text) {
    std::string typed;
    for (char c : text)
        if (c != ' ' && c != '-') typed += c;
    return typed.empty() || typed == "19";
}

}  // namespace

std::optional<DateRange> RangeOf(const std::string& first, const std::string& last) {
    DateRange range{console::kFirstDay, console::kLastDay};
    if (!Blank(first)) range.first = console::DateToDays(first);
    if (!Blank(last)) range.last = console::DateToDays(last);
    if (range.first == console::kInvalidDate || range.last == console::kInvalidDate || range.first > range.last)
        return std::nullopt;
    return range;
}

std::optional<DateRange> AskDateRange(const menus::ScreenSetup& setup) {
    forms::FieldTextTable texts;
    forms::FieldDefTable defs;
    forms::FormEditState state;
    int16_t action = 1;
    int32_t recordCount = 0, currentRecord = 0;
    forms::FormScreen screen{std::string(kLibrary), setup, texts, defs, state, action, recordCount, currentRecord};
    forms::LoadForm(screen.libraryFile, "DATERANG", texts, defs);
    if (defs.size() <= static_cast<size_t>(kLastField)) throw ReportError("the form library has no form DATERANG");
    forms::StartNewRecord(screen);
    for (;;) {
        forms::EditOnce(screen);
        if (state.key == forms::keys::kEsc) return std::nullopt;
        if (state.key != forms::keys::kF10) continue;
        if (auto range = RangeOf(texts[kFirstField].value, texts[kLastField].value)) return range;
        forms::PlayWarning();
        console::PrintAt("The first date must not lie after the last one.", kMessageRow, kMessageColumn, kMessageAttr);
        state.current = kFirstField;
    }
}

}  // namespace reports
