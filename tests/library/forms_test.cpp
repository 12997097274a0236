// Every form the screens name is in the built library, with the fields, kinds and record layout
// the screens rely on.
#include <algorithm>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "designer/compiler.h"
#include "console/layouts.h"
#include "fields/qscalc.h"
#include "forms/formfile.h"
#include "forms/formload.h"
#include "formmodel/fieldconvert.h"
#include "forms/scrndisp.h"
#include "forms/scrnlib.h"
#include "library_fixture.h"

namespace installation::testing {
namespace {

using forms::FieldDef;
using forms::FieldType;

enum class Kind { Any, Text, Day, Real, Ssn, Phone };

// A field a screen reads or writes. field 0: whichever field starts at offset; offset -1: the
// screen does not care where the field lies.
struct Slot {
    int field;
    Kind kind;
    // Counted from 0, whereas recordPos() counts from 1; the checks subtract one before comparing.
    int offset;
    // Bytes in the record; -1 leaves the length unchecked.
    int length;
};

// What one screen demands of its form. A zero in either number switches that check off, it doesn't
// demand zero.
struct ScreenForm {
    const char* name;
    int recordLength;  // 0: no record file
    int fieldCount;    // fields before the key legend's buttons; 0: at least the fields named below
    std::vector<Slot> slots;
};

// The one-byte field that opens the record in forms whose records can be marked, as field 1 at
// offset 0.
constexpr Slot Mark{1, Kind::Text, 0, 1};

std::vector<Slot> EmployeeSlots() {
    std::vector<Slot> slots = {Mark,
                               {2, Kind::Text, 1, 4},
                               {3, Kind::Day, 5, 2},
                               {4, Kind::Text, 7, 24},
                               {5, Kind::Text, 31, 25},
                               {6, Kind::Text, 56, 14},
                               {7, Kind::Text, 70, 2},
                               {8, Kind::Text, 72, 9},
                               {9, Kind::Ssn, 81, 9},
                               {10, Kind::Day, 90, 2},
                               {11, Kind::Day, 92, 2}};
    // Eight groups of three fields, each 8 + 25 + 2 = 35 bytes long. The last, j = 7, has fields
    // 33 to 35 at offsets 339, 347 and 372, and so ends at 374, the record length given for
    // EMPLOY.
    for (int j = 0; j < 8; ++j) {
        slots.push_back({12 + 3 * j, Kind::Real, 94 + 35 * j, 8});
        slots.push_back({13 + 3 * j, Kind::Text, 102 + 35 * j, 25});
        slots.push_back({14 + 3 * j, Kind::Text, 127 + 35 * j, 2});
    }
    return slots;
}

// Built on the first call and kept until the program ends, so the reference stays valid for all
// callers. A form added here is also picked up by AllFormNames, and with it by the help and
// drawing tests.
const std::vector<ScreenForm>& ScreenForms() {
    static const std::vector<ScreenForm> forms = {
        {"OPENING", 0, 0, {}},
        {"COPYRIGH", 0, 0, {}},
        {"COMP", 0, 0, {}},
        {"BATINV", 0, 0, {}},
        {"GENREP", 0, 0, {}},
        {"COMPINF", 115, 7,
         {{1, Kind::Text, 0, 30}, {2, Kind::Text, 30, 30}, {3, Kind::Text, 60, 20}, {4, Kind::Text, 80, 2},
          {5, Kind::Text, 82, 5}, {6, Kind::Phone, 87, 14}, {7, Kind::Phone, 101, 14}}},
        {"INVTERM", 37, 0, {Mark, {2, Kind::Text, 1, 1}, {3, Kind::Text, 2, 35}}},
        {"STATUS", 37, 0, {Mark}},
        {"RETTYPE", 18, 0, {Mark}},
        {"FORMSEL", 3, 3, {{1, Kind::Text, 0, 1}, {2, Kind::Text, 1, 1}, {3, Kind::Text, 2, 1}}},
        {"RETNUM", 4, 1, {{1, Kind::Text, 0, 4}}},
        {"STATUSCH", 0, 0, {{2, Kind::Text, -1, 4}, {3, Kind::Text, -1, 4}, {4, Kind::Text, -1, 1}}},
        {"WORKCO", 26, 3, {Mark, {2, Kind::Text, 1, 2}, {3, Kind::Text, 3, 23}}},
        {"PRINTINV", 0, 0, {{1, Kind::Day, -1, 2}, {2, Kind::Day, -1, 2}}},
        {"CLIENT", 215, 0,
         {Mark, {2, Kind::Day, 1, 2}, {3, Kind::Text, 3, 4}, {4, Kind::Text, 7, 1}, {5, Kind::Text, 8, 26},
          {6, Kind::Day, 34, 2}, {7, Kind::Ssn, 36, 9}, {8, Kind::Text, 45, 26}, {9, Kind::Day, 71, 2},
          {10, Kind::Ssn, 73, 9}, {11, Kind::Text, 82, 28}, {12, Kind::Text, 110, 13}, {13, Kind::Text, 123, 2},
          {14, Kind::Text, 125, 5}, {15, Kind::Text, 130, 30}, {16, Kind::Text, 160, 2}, {17, Kind::Text, 162, 7},
          {18, Kind::Phone, 169, 10}, {19, Kind::Phone, 179, 10}, {20, Kind::Day, 189, 2},
          {21, Kind::Text, 191, 4}}},
        {"RETINP", 113, 0,
         {Mark, {2, Kind::Text, 1, 4}, {3, Kind::Text, 5, 4}, {4, Kind::Text, 9, 26}, {0, Kind::Text, 40, 1},
          {0, Kind::Text, 41, 48}}},
        {"TIMESH", 131, 0,
         {Mark, {2, Kind::Text, 1, 4}, {3, Kind::Text, 5, 24}, {4, Kind::Day, 29, 2}, {5, Kind::Text, 31, 4},
          {6, Kind::Text, 35, 4}, {7, Kind::Text, 39, 27}, {8, Kind::Text, 66, 2}, {9, Kind::Text, 68, 23},
          {10, Kind::Text, 91, 1}, {11, Kind::Any, 92, -1}, {12, Kind::Real, -1, 8}, {15, Kind::Real, 122, 8},
          {0, Kind::Text, 130, 1}}},
        {"INVINP", 262, 0,
         {Mark, {2, Kind::Day, 1, 2}, {3, Kind::Text, 3, 4}, {4, Kind::Text, 7, 4}, {5, Kind::Text, 11, 27},
          {6, Kind::Text, 38, 24}, {7, Kind::Real, 62, 8}, {8, Kind::Real, 70, 8}, {9, Kind::Text, 78, 1},
          {10, Kind::Text, 79, 35}, {11, Kind::Real, 114, 8}, {12, Kind::Any, 122, -1}, {17, Kind::Any, -1, -1},
          {24, Kind::Text, 261, 1}}},
        {"EMPLOY", 374, 35, EmployeeSlots()},
    };
    return forms;
}

// Forms where field 1 must be the button for yes and some later field must answer no.
const char* const kQuestions[] = {"SAVENOW", "DELETE", "PRINTRE"};
// Forms that merely have to be closed, by Esc or Enter. A form the program lists in MessageForms
// must stand here or among the questions, or MessagesAnswerByTheirButtons fails.
const char* const kMessages[] = {"NOREC", "DELETED", "NOCLI", "NORTN", "NOTLOO", "NOTIME", "NOINV",
                                 "NOCLOO", "CLIEX", "RECLIM", "RETEX", "NORRF", "NOELOO", "NORLOO", "NOEMP",
                                 "EMPEX", "REBSTOP", "EC07", "EC11", "EC14", "EC25", "EC27", "PRNFULL", "EC52", "EC53",
                                 "EC54", "EC55", "EC57", "EC59", "EC61", "EC62", "EC63", "EC64", "EC67",
                                 "EC68", "EC70", "EC75", "EC76", "EC99"};

std::vector<std::string> AllFormNames() {
    std::vector<std::string> names;
    for (const auto& form : ScreenForms()) names.emplace_back(form.name);
    names.insert(names.end(), std::begin(kQuestions), std::end(kQuestions));
    names.insert(names.end(), std::begin(kMessages), std::end(kMessages));
    return names;
}

// All three conditions are needed: an unprotected button, such as one the cursor can stand on in a
// question, is an ordinary field, whatever its name. The rfind from position 0 tests for the
// prefix "KEY" alone.
bool IsLegendButton(const FieldDef& def) {
    return forms::EffectiveType(def) == FieldType::Button && def.protect() == 1 && def.name().rfind("KEY", 0) == 0;
}

// The fields of the form less the buttons of its key legend, which come last.
int DataFieldCount(const forms::FieldDefTable& defs) {
    // Counts back from the last field and stops at the first that is no legend button. With 35
    // data fields and 3 legend buttons it goes from 38 to 35; a legend button standing before a
    // data field would still be counted.
    int count = defs[0].fieldCount();
    while (count > 0 && IsLegendButton(defs[static_cast<size_t>(count)])) --count;
    return count;
}

// Judges by the effective type, as the screens' needs are wider than one type: five types pass as
// Text and two as Real.
bool IsKind(const FieldDef& def, Kind kind) {
    const FieldType type = forms::EffectiveType(def);
    switch (kind) {
        case Kind::Any: return true;
        case Kind::Text:
            return type == FieldType::Text || type == FieldType::UpperText || type == FieldType::NumericText ||
                   type == FieldType::Capitalised || type == FieldType::Toggle;
        case Kind::Day: return type == FieldType::Date;
        case Kind::Real: return type == FieldType::Double || type == FieldType::Money;
        case Kind::Ssn: return type == FieldType::SocialSecurity;
        case Kind::Phone: return type == FieldType::Phone;
    }
    return false;
}

// The number of the field that answers the key, or 0 when none does.
int Answer(const forms::FieldDefTable& defs, int key) { return forms::AnsweringField(defs, key); }

class LibraryForms : public BuiltLibraryTest {};

TEST_F(LibraryForms, EveryScreenFormHoldsTheFieldsItsScreenUses) {
    for (const ScreenForm& expected : ScreenForms()) {
        SCOPED_TRACE(expected.name);
        forms::FieldDefTable defs;
        forms::FieldTextTable texts;
        Load(expected.name, defs, texts);
        // Legend buttons are left out, so adding a key to a legend doesn't upset the field counts
        // in the table.
        const int count = DataFieldCount(defs);
        if (expected.recordLength > 0) {
            EXPECT_EQ(defs[0].recordLength(), expected.recordLength);
        }
        if (expected.fieldCount > 0) {
            EXPECT_EQ(count, expected.fieldCount);
        }
        for (const Slot& slot : expected.slots) {
            int field = slot.field;
            // Looks the field up by its place: offset 40 finds the field whose recordPos() is 41.
            // Fields without record bytes are passed over, since their position says nothing about
            // the data.
            if (field == 0) {
                for (int k = 1; k <= count; ++k)
                    if (defs[k].recordPos() - 1 == slot.offset && defs[k].recordLen() > 0) field = k;
                // Stops here, because index 0 would read the form's own entry as if it were a
                // field.
                ASSERT_NE(field, 0) << "no field starts at byte " << slot.offset;
            }
            // Keeps the index within the table and also refuses a legend button where a data field
            // is expected.
            ASSERT_LE(field, count);
            const FieldDef& def = defs[static_cast<size_t>(field)];
            SCOPED_TRACE("field " + std::to_string(field));
            EXPECT_TRUE(IsKind(def, slot.kind)) << "type " << def.fieldType();
            if (slot.offset >= 0) {
                EXPECT_EQ(def.recordPos() - 1, slot.offset);
            }
            if (slot.length >= 0) {
                EXPECT_EQ(def.recordLen(), slot.length);
            }
        }
    }
}

TEST_F(LibraryForms, ClientAndReturnNotesHaveANotesField) {
    for (const char* name : {"CLIENT", "RETINP"}) {
        forms::FieldDefTable defs;
        forms::FieldTextTable texts;
        Load(name, defs, texts);
        EXPECT_TRUE(std::any_of(defs.begin() + 1, defs.end(),
                                [](const FieldDef& d) { return forms::EffectiveType(d) == FieldType::Notes; }))
            << name;
    }
}

TEST_F(LibraryForms, MessagesAnswerByTheirButtons) {
    // Every message form the program may show, the form of each error code among them.
    std::set<std::string> checked(std::begin(kQuestions), std::end(kQuestions));
    checked.insert(std::begin(kMessages), std::end(kMessages));
    // Goes through the program's own list, so a message form added there can't escape the checks
    // below unnoticed.
    for (const forms::MessageForm& form : forms::MessageForms())
        EXPECT_TRUE(checked.contains(std::string(form.name))) << form.name << " is not checked below";
    for (const char* name : kQuestions) {
        SCOPED_TRACE(name);
        forms::FieldDefTable defs;
        forms::FieldTextTable texts;
        Load(name, defs, texts);
        // The form's own entry and at least two fields, one to say yes and one to say no.
        ASSERT_GE(defs.size(), 3u);
        EXPECT_EQ(forms::EffectiveType(defs[1]), FieldType::Button);
        EXPECT_EQ(Answer(defs, 'y'), 1);
        EXPECT_EQ(Answer(defs, 'Y'), 1);
        // Greater than 1 rules out two mistakes at once: 0, where no field answers, and 1, the
        // button for yes.
        EXPECT_GT(Answer(defs, 'n'), 1);
        EXPECT_EQ(Answer(defs, 'n'), Answer(defs, 'N'));
        EXPECT_GT(Answer(defs, 27), 1) << "Esc must answer no";
    }
    for (const char* name : kMessages) {
        SCOPED_TRACE(name);
        forms::FieldDefTable defs;
        forms::FieldTextTable texts;
        Load(name, defs, texts);
        // The form's own entry and one button are enough for a message.
        ASSERT_GE(defs.size(), 2u);
        EXPECT_EQ(forms::EffectiveType(defs[1]), FieldType::Button);
        EXPECT_NE(Answer(defs, 27), 0) << "Esc must close the message";
        EXPECT_NE(Answer(defs, 13), 0) << "Enter must close the message";
    }
}

TEST_F(LibraryForms, EnterOnTheButtonTheCursorStartsOnNeverDeletes) {
    // The cursor starts on the first field the edit loop does not pass over; Enter reports that
    // button's key.
    forms::FieldDefTable defs;
    forms::FieldTextTable texts;
    Load("DELETE", defs, texts);
    // Starts after entry 0, which is no field. A protect() of 0 marks a field the cursor may stand
    // on.
    const auto first = std::find_if(defs.begin() + 1, defs.end(), [](const FieldDef& d) { return d.protect() == 0; });
    ASSERT_NE(first, defs.end());
    // A button's extra() is the key it gives. If that key led to field 1, a clerk pressing Enter
    // at once would delete the record; 0 fails as well, as Enter would then answer nothing.
    EXPECT_GT(Answer(defs, first->extra()), 1);
}

TEST_F(LibraryForms, EveryFieldTypedIntoHasHelp) {
    for (const std::string& name : AllFormNames()) {
        forms::FieldDefTable defs;
        forms::FieldTextTable texts;
        Load(name, defs, texts);
        for (size_t k = 1; k < defs.size(); ++k) {
            // Protected fields and buttons take no typing, so they need no help text.
            if (defs[k].protect() == 0 && forms::EffectiveType(defs[k]) != FieldType::Button) {
                EXPECT_FALSE(texts[k].help.empty()) << name << " field " << k;
            }
        }
    }
}

TEST_F(LibraryForms, EveryFormDrawsOnA25RowScreenInBothColourModes) {
    for (const std::string& name : AllFormNames()) {
        for (const int mode : {0, 3}) {
            // Both variables are set anew for each drawing because the call writes to them. The
            // error starts at -9 so that a call which never reports success fails the test.
            int option = forms::kShadow, error = -9;
            forms::ShowFormScreen("TALY15.QSL", name, mode, option, error);
            EXPECT_EQ(error, 0) << name << " in colour mode " << mode;
            // The option comes back with the number of rows above its low byte: 25 rows give 25 *
            // 256 = 6400 plus the low byte, and the shift recovers 25.
            EXPECT_EQ(option >> 8, 25) << name;
        }
    }
}

TEST_F(LibraryForms, MainScreenPanelsLeaveTheBarAndStatusLineAlone) {
    std::vector<designer::FormSource> sources;
    std::vector<designer::Diagnostic> diagnostics;
    ASSERT_TRUE(designer::DecompileLibrary(ReadBytes(kLibraryDir / "TALY15.QSL"), ReadBytes(kLibraryDir / "TALY15.QFL"),
                                           sources, diagnostics));
    const auto window = [&](const std::string& name) {
        const auto found = std::find_if(sources.begin(), sources.end(), [&](const auto& s) { return s.name == name; });
        EXPECT_NE(found, sources.end()) << name;
        // A missing form has already failed the line above; the default window lets the test go on
        // without reading past the end of the list.
        return found == sources.end() ? forms::ScreenWindow{} : found->image.window;
    };
    const forms::ScreenWindow opening = window("OPENING");
    EXPECT_EQ(opening.top, 1);
    EXPECT_EQ(opening.left, 1);
    EXPECT_EQ(opening.bottom, 25);
    EXPECT_EQ(opening.right, 80);
    for (const char* name : {"COPYRIGH", "COMP"}) {
        const forms::ScreenWindow w = window(name);
        EXPECT_GE(w.top, 2) << name;
        // The shadow takes one row below the window, so the bottom may be row 22 at most: 22 + 1 =
        // 23 stays clear of row 24.
        EXPECT_LT(w.bottom + 1, 24) << name << " or its shadow reaches the date and time";
    }
    // The shell paints the company on rows 10 to 16, columns 22 to 57, inside the panel.
    const forms::ScreenWindow comp = window("COMP");
    // The comparisons are strict so that at least one row or column of the panel is left on each
    // side of the painted text.
    EXPECT_LT(comp.top, 10);
    EXPECT_GT(comp.bottom, 16);
    EXPECT_LT(comp.left, 22);
    EXPECT_GT(comp.right, 57);
}

// The line that says what a save did stands on row 25: no field, and no window but the
// backdrop's, may lie there (with a shadow, a window may reach row 24 at most).
TEST_F(LibraryForms, RowTwentyFiveHoldsNoFieldOfAnyForm) {
    std::vector<designer::FormSource> sources;
    std::vector<designer::Diagnostic> diagnostics;
    ASSERT_TRUE(designer::DecompileLibrary(ReadBytes(kLibraryDir / "TALY15.QSL"), ReadBytes(kLibraryDir / "TALY15.QFL"),
                                           sources, diagnostics));
    // An empty list would let the loops below pass without having checked a single form.
    ASSERT_FALSE(sources.empty());
    for (const auto& form : sources) {
        for (const auto& field : form.fields) {
            // A notes field covers several rows and keeps its last one in extra(); other fields
            // lie on one row, and for a button extra() is a key, so it can't be used for them.
            const int last = forms::EffectiveType(field.def) == FieldType::Notes ? field.def.extra() : field.def.row();
            EXPECT_LT(last, 25) << form.name << " field " << field.def.name();
        }
        if (form.name != "OPENING") {
            // The bottom may be row 23 at most, which puts its shadow on row 24. OPENING is the
            // backdrop and fills all 25 rows.
            EXPECT_LT(form.image.window.bottom, 24) << form.name;
        }
    }
}

TEST_F(LibraryForms, TextIsVisibleAndFieldsStandOutInMonochrome) {
    std::vector<designer::FormSource> sources;
    std::vector<designer::Diagnostic> diagnostics;
    ASSERT_TRUE(designer::DecompileLibrary(ReadBytes(kLibraryDir / "TALY15.QSL"), ReadBytes(kLibraryDir / "TALY15.QFL"),
                                           sources, diagnostics));
    for (const auto& form : sources) {
        const auto& w = form.image.window;
        // Takes screen coordinates and finds the cell in the window's row-by-row image. With top
        // 5, left 10 and width 40, row 6 and column 12 give 1 * 40 + 2 = 42.
        const auto attr = [&](int row, int col) {
            return platform::CellAttr(form.image.cells[static_cast<size_t>((row - w.top) * w.width() + col - w.left)]);
        };
        for (const platform::Cell cell : form.image.cells) {
            const int a = platform::CellAttr(cell);
            // Blanks and zero characters show no ink, so equal colours do no harm there.
            if (platform::CellChar(cell) != ' ' && platform::CellChar(cell) != 0) {
                // The low four bits are the character's colour and bits 4 to 6 the background: 17
                // hex shows 7 on 1, while 11 hex would be 1 on 1 and unseen. Bit 7 is masked off
                // because it isn't part of the background colour compared here.
                EXPECT_NE(a & 0x0F, (a >> 4) & 0x07) << form.name << ": a character drawn in its own background";
            }
        }
        for (const auto& field : form.fields) {
            const FieldDef& d = field.def;
            const auto type = forms::EffectiveType(d);
            // The field is compared with the cell to its left, so one on the window's left edge is
            // skipped: the index for that cell would land in the row above or before the image.
            if (d.protect() != 0 || type == FieldType::Button || type == FieldType::Notes || d.leftCol() <= w.left)
                continue;
            // Both attributes are first turned into what colour mode 3 shows, since two colours
            // that differ on a colour screen may become the same in monochrome.
            EXPECT_NE(forms::ColourModeAttribute(attr(d.row(), d.leftCol()), 3),
                      forms::ColourModeAttribute(attr(d.row(), d.leftCol() - 1), 3))
                << form.name << ": field " << d.name() << " does not stand out in monochrome";
        }
    }
}

// An item of a key legend: the key ("F3", "Esc") in 1E, then its meaning in 13 from the blank
// after the key.
struct LegendItem {
    // Row and columns are screen positions: left is the key's first letter, right the last
    // character of its meaning. The key is 27 for Esc or a negative number for a function key, the
    // form in which a button's extra() holds it.
    int row, left, right, key;
    std::string text;
};

// Finds legend items by their colours and text alone, without looking at the fields, so that the
// legend test can compare two independent accounts of the same form.
std::vector<LegendItem> LegendItems(const forms::ScreenImage& image) {
    const auto& w = image.window;
    std::vector<LegendItem> items;
    // An image with fewer cells than its window yields no items, as the lookups below would read
    // past its end.
    if (image.cells.size() < static_cast<size_t>(w.width() * w.height())) return items;
    for (int row = w.top; row <= w.bottom; ++row) {
        const auto cell = [&](int col) { return image.cells[static_cast<size_t>((row - w.top) * w.width() + col - w.left)]; };
        for (int col = w.left; col <= w.right; ++col) {
            // An item starts only at the first cell of a run in 1E; without the second test, "F10"
            // would be tried again from its "1".
            if (platform::CellAttr(cell(col)) != 0x1E || (col > w.left && platform::CellAttr(cell(col - 1)) == 0x1E)) continue;
            std::string key;
            int end = col;
            for (; end <= w.right && platform::CellAttr(cell(end)) == 0x1E; ++end) key += static_cast<char>(platform::CellChar(cell(end)));
            int code = 0;
            if (key == "Esc") code = 27;
            for (int n = 1; n <= 10; ++n)
                if (key == "F" + std::to_string(n)) code = -(58 + n);
            // The edge test must come before the cell is read: when the key runs to the window's
            // right edge, end lies one column outside.
            if (code == 0 || end > w.right || platform::CellAttr(cell(end)) != 0x13 || platform::CellChar(cell(end)) != ' ') continue;
            // Remembers the last column that isn't blank, so padding after the meaning isn't part
            // of the item. With Esc in columns 5 to 7, a blank in 8 and a meaning in 9 to 12, the
            // item ends at 12 even if the colour runs on to 15.
            int last = end;
            for (int c = end; c <= w.right && platform::CellAttr(cell(c)) == 0x13; ++c)
                if (platform::CellChar(cell(c)) != ' ') last = c;
            // Nothing but blanks after the key: it has no meaning and isn't counted as an item.
            if (last == end) continue;
            std::string text;
            for (int c = col; c <= last; ++c) text += static_cast<char>(platform::CellChar(cell(c)));
            items.push_back({row, col, last, code, text});
        }
    }
    return items;
}

TEST_F(LibraryForms, EveryKeyLegendItemIsAButtonGivingItsKeyAfterTheOtherFields) {
    std::vector<designer::FormSource> sources;
    std::vector<designer::Diagnostic> diagnostics;
    ASSERT_TRUE(designer::DecompileLibrary(ReadBytes(kLibraryDir / "TALY15.QSL"), ReadBytes(kLibraryDir / "TALY15.QFL"),
                                           sources, diagnostics));
    std::set<std::string> withLegend;
    for (const auto& form : sources) {
        SCOPED_TRACE(form.name);
        const std::vector<LegendItem> items = LegendItems(form.image);
        if (!items.empty()) withLegend.insert(form.name);
        // One past the last field, then moved back over the legend buttons at the end; without any
        // it stays at the end, and the count below is 0.
        size_t firstButton = form.fields.size();
        while (firstButton > 0 && IsLegendButton(form.fields[firstButton - 1].def)) --firstButton;
        // Together with the search by position below, equal counts leave no room for a button
        // without a legend item.
        EXPECT_EQ(form.fields.size() - firstButton, items.size()) << "one button per legend item, after all other fields";
        for (const LegendItem& item : items) {
            SCOPED_TRACE(item.text);
            // Searches from the first legend button on, so a data field at the same place can't
            // pass for the button.
            const auto button = std::find_if(form.fields.begin() + static_cast<std::ptrdiff_t>(firstButton), form.fields.end(),
                                             [&](const designer::SourceField& f) {
                                                 return f.def.row() == item.row && f.def.leftCol() == item.left;
                                             });
            ASSERT_NE(button, form.fields.end()) << "no button at row " << item.row << ", column " << item.left;
            // The button must cover the key and its meaning exactly, no more and no less than what
            // is drawn as the item.
            EXPECT_EQ(button->def.rightCol(), item.right);
            EXPECT_EQ(button->def.extra(), item.key);
            // A legend button takes no bytes of the record, so a legend can change without moving
            // the data.
            EXPECT_EQ(button->def.recordLen(), 0);
        }
    }
    // A form with neither legend nor buttons passes the loop above, so the forms that must show a
    // legend are named here.
    for (const char* name : {"COMPINF", "INVTERM", "STATUS", "RETTYPE", "WORKCO", "FORMSEL", "RETNUM", "STATUSCH",
                             "CLIENT", "RETINP", "TIMESH", "INVINP", "EMPLOY", "PRINTINV"})
        EXPECT_TRUE(withLegend.count(name)) << name << " shows no key legend";
}

TEST_F(LibraryForms, FormulasWorkOutAmountsDownTheChain) {
    // Does what an entry in one field needs: puts in the text, stores it in the record, then works
    // out the formulas from that field. A store that fails ends the lambda before any formula
    // runs.
    const auto set = [](forms::FieldTextTable& texts, const forms::FieldDefTable& defs, int field, const char* text) {
        texts[static_cast<size_t>(field)].value = text;
        int error = 0;
        forms::StoreField(field, texts, defs, error);
        ASSERT_EQ(error, 0) << "field " << field;
        fields::RecalculateFields(0, field, defs, texts);
    };
    const auto value = [](const forms::FieldTextTable& texts, int field) {
        int error = 0;
        double v = 0;
        forms::ParseNumber(texts[static_cast<size_t>(field)].value, error, v);
        EXPECT_EQ(error, 0) << "field " << field << " holds \"" << texts[static_cast<size_t>(field)].value << "\"";
        return v;
    };
    // Gives the form an empty record: blanks over its full length, then each field stored as
    // empty. This also clears the texts of a form loaded into the same tables earlier.
    const auto start = [](forms::FieldTextTable& texts, const forms::FieldDefTable& defs) {
        forms::RecordBuffer(texts).assign(static_cast<size_t>(defs[0].recordLength()), ' ');
        for (size_t k = 1; k < defs.size(); ++k) {
            texts[k].value.clear();
            int error = 0;
            forms::StoreField(static_cast<int>(k), texts, defs, error);
        }
    };

    forms::FieldDefTable defs;
    forms::FieldTextTable texts;
    Load("TIMESH", defs, texts);
    start(texts, defs);
    set(texts, defs, 11, "1.5");
    set(texts, defs, 12, "40");
    // 1.5 * 40 = 60, with the expenses in field 13 still empty, so an empty field must count as
    // nothing and not stop the formula.
    EXPECT_DOUBLE_EQ(value(texts, 15), 60.0) << "hours times rate, no expenses";
    set(texts, defs, 13, "12.25");
    EXPECT_DOUBLE_EQ(value(texts, 15), 72.25);

    Load("INVINP", defs, texts);
    start(texts, defs);
    set(texts, defs, 7, "123.45");
    // One entry in field 7 has to pass through two formulas, first into field 8 and from there
    // into the total in field 11.
    EXPECT_DOUBLE_EQ(value(texts, 8), 123.45) << "the amount starts as the unbilled time";
    EXPECT_DOUBLE_EQ(value(texts, 11), 123.45);
    set(texts, defs, 8, "150");
    // An amount typed over the formula's result must stay and carry on to the total; working out
    // the chain from field 8 must not bring back 123.45.
    EXPECT_DOUBLE_EQ(value(texts, 11), 150.0);
    set(texts, defs, 18, "50");
    // 150 - 50 = 100: the balance in field 20 follows from the total set two steps earlier, so the
    // checks here depend on their order.
    EXPECT_DOUBLE_EQ(value(texts, 20), 100.0) << "balance is the total less what was paid";
}

TEST_F(LibraryForms, LayoutFilesDescribeTheRebuiltRecords) {
    std::set<std::string> expected = {"TIMESH", "INVINP", "RETINP", "EMPLOY"};
    // Catches a layout file that isn't expected; the loop over the names below catches one that is
    // missing or empty.
    for (const auto& entry : std::filesystem::directory_iterator(kLibraryDir)) {
        if (entry.path().extension() == ".AFF") {
            EXPECT_TRUE(expected.count(entry.path().stem().string())) << entry.path();
        }
    }
    for (const std::string& name : expected) {
        SCOPED_TRACE(name);
        const std::string file = ReadBytes(kLibraryDir / (name + ".AFF"));
        ASSERT_FALSE(file.empty());
        const console::Layout layout = console::ParseLayout(file);
        forms::FieldDefTable defs;
        forms::FieldTextTable texts;
        Load(name, defs, texts);
        EXPECT_EQ(layout.recordLength, defs[0].recordLength());
        // Neither the form's own entry nor field 1, the mark, has a line in the layout, so layout
        // field i is form field i + 2. Legend buttons count like the other fields.
        ASSERT_EQ(layout.fields.size(), defs.size() - 2);
        for (size_t i = 0; i < layout.fields.size(); ++i) {
            EXPECT_EQ(layout.fields[i].length, defs[i + 2].recordLen()) << defs[i + 2].name();
            EXPECT_EQ(layout.fields[i].type, defs[i + 2].fieldType()) << defs[i + 2].name();
            EXPECT_EQ(layout.fields[i].name, defs[i + 2].name());
        }
    }
}

}  // namespace
}  // namespace installation::testing
