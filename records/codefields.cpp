/*
 * Reads each code table a screen's fields need into memory once, then judges what the user types
 * against that copy rather than against the files. A screen calls handle() after each pass of the
 * edit loop; it finds the rule for the field concerned and either lets the key through, opens the
 * lookup list, or refuses the text. The check, the list and the refusal message work from the same
 * table copy, so a code saved elsewhere after the screen opened is not known here. A refusal puts
 * the earlier text back and asks for the form to be entered again.
 */
#include "records/codefields.h"

#include <algorithm>
#include <unordered_set>

#include "console/runtime.h"
#include "forms/formedit.h"
#include "forms/formload.h"
#include "menus/lookuplist.h"
#include "platform/files.h"
#include "records/conventions.h"

namespace records {
namespace {

namespace keys = forms::keys;

// The message lists this many codes at most, then says how many more there are.
constexpr size_t kCodesNamed = 20;
// Record screens use rows 2 to 22; a list stays within them where it can.
constexpr int kTopRow = 2, kBottomRow = 22;

// A record with a blank code never counts, even under a rule that allows a blank field; holds()
// settles blanks before it gets here.
bool Allowed(const CodeFieldRule& field, const TableCode& code) {
    return !code.code.empty() && (!code.deleted || field.deletedCount) && (field.only.empty() || code.code == field.only);
}

// The codes the field may hold, each once, in table order.
std::vector<std::string> AllowedCodes(const CodeFieldRule& field, const std::vector<TableCode>& codes) {
    std::vector<std::string> allowed;
    // The views point into the strings of `codes`, which stay unchanged while the set lives.
    std::unordered_set<std::string_view> seen;
    for (const TableCode& c : codes)
        if (Allowed(field, c) && seen.insert(c.code).second) allowed.push_back(c.code);
    return allowed;
}

// "A, B or C"; past kCodesNamed codes "A, B, ... T and 5 more".
std::string Listed(const std::vector<std::string>& codes) {
    std::string text;
    const size_t named = std::min(codes.size(), kCodesNamed);
    for (size_t i = 0; i < named; ++i) {
        if (i > 0) text += i + 1 == codes.size() ? " or " : ", ";
        text += codes[i];
    }
    if (codes.size() > named) text += " and " + std::to_string(codes.size() - named) + " more";
    return text;
}

}  // namespace

std::vector<TableCode> ReadCodeTable(const CodeTable& table) {
    std::vector<TableCode> codes;
    if (!platform::DataFileExists(table.file)) return codes;
    const DirectFile file(table.file, table.recordLength);
    ScanRecords(file.number(), table.recordLength, file.recordCount(), [&](int32_t, std::string_view record) {
        // Deleted records are kept with their mark, because a rule with deletedCount still takes
        // their codes.
        codes.push_back({std::string(TrimmedField(table.code.of(record))), std::string(TrimmedField(table.meaning.of(record))),
                         IsDeleted(record)});
        return true;
    });
    return codes;
}

std::string RefusedCodeMessage(const CodeFieldRule& field, const std::vector<TableCode>& codes, std::string_view typed) {
    const std::string name = field.table->name;
    const std::vector<std::string> allowed = AllowedCodes(field, codes);
    // True for a code that the table has but `only` rules out, which gets "does not belong here".
    // A deleted code without deletedCount counts as not in the table.
    const bool inTable = std::any_of(codes.begin(), codes.end(), [&](const TableCode& c) {
        return c.code == typed && (!c.deleted || field.deletedCount);
    });
    std::string text;
    if (typed.empty()) text = field.label + " may not stay blank.";
    else if (inTable) text = field.label + " \"" + std::string(typed) + "\" does not belong here.";
    else text = field.label + " \"" + std::string(typed) + "\" is not one of the " + name + ".";
    if (allowed.empty()) return text + (field.blankAllowed ? " It may only stay blank." : " There are no " + name + " yet.");
    text += " It may hold " + Listed(allowed) + (field.blankAllowed ? ", or stay blank." : ".");
    // With `only` set the list still shows the whole table, so the text says "the return types"
    // instead of "them".
    return text + " F5 lists " + (field.only.empty() ? std::string("them") : "the " + name) + ".";
}

CodeFields::CodeFields(std::vector<CodeFieldRule> fields) {
    // Holds positions, not pointers, while tables_ is still growing, since a push_back may move
    // its elements. Rules on status codes, terms and status codes again give 0, 1, 0 and two
    // tables read.
    std::vector<size_t> tableOf;
    for (const CodeFieldRule& field : fields) {
        auto known = std::find(tableNames_.begin(), tableNames_.end(), field.table);
        if (known == tableNames_.end()) {
            tableNames_.push_back(field.table);
            tables_.push_back(ReadCodeTable(*field.table));
            known = tableNames_.end() - 1;
        }
        tableOf.push_back(static_cast<size_t>(known - tableNames_.begin()));
    }
    // The pointers go into this object's own tables_, which must not grow or shrink from here on.
    for (size_t i = 0; i < fields.size(); ++i) fields_.push_back({std::move(fields[i]), &tables_[tableOf[i]]});
}

const CodeFields::Field* CodeFields::find(int16_t field) const {
    for (const Field& f : fields_)
        if (f.rule.field == field) return &f;
    return nullptr;
}

bool CodeFields::holds(const Field& field, std::string_view code) const {
    if (code.empty()) return field.rule.blankAllowed;
    // Any matching record is enough: a code deleted in one record and live in another is still
    // taken. The comparison is exact, so case matters.
    return std::any_of(field.codes->begin(), field.codes->end(),
                       [&](const TableCode& c) { return c.code == code && Allowed(field.rule, c); });
}

bool CodeFields::handle(forms::FormScreen& screen, int16_t& taken) {
    taken = 0;
    const forms::FormEditState& state = screen.state;
    const auto typed = [&](int16_t field) { return std::string(TrimmedField(screen.texts.at(field).value)); };
    if (state.key == keys::kF5) {
        const Field* field = find(state.current);
        if (field == nullptr) return false;
        // The edit mark belongs to the field the cursor was in before, so it counts here only if
        // F5 was pressed without changing fields.
        const bool edited = state.previous == state.current && state.fieldEdited != 0;
        taken = list(screen, *field);
        if (taken == 0 && edited && !holds(*field, typed(field->rule.field))) refuse(screen, *field, typed(field->rule.field));
        return true;
    }
    const Field* field = find(state.previous);
    // An unedited field passes whatever it holds, so an old record with a code since dropped can
    // still be opened and saved.
    if (field == nullptr || state.fieldEdited == 0) return false;
    const bool left = state.current != state.previous;
    const bool closing = state.key == keys::kEsc || state.key == keys::kF2 || state.key == keys::kF3 ||
                         state.key == keys::kF4 || state.key == keys::kF10;
    if ((!left && !closing) || holds(*field, typed(field->rule.field))) return false;
    refuse(screen, *field, typed(field->rule.field));
    return true;
}

// The field gets back the text it had when the cursor came onto it.
void CodeFields::refuse(forms::FormScreen& screen, const Field& field, std::string_view typed) const {
    const std::string message = RefusedCodeMessage(field.rule, *field.codes, typed);
    forms::PlayWarning();
    PutField(screen, field.rule.field, forms::EnteredText());
    CheckFields(screen, field.rule.field, field.rule.field);
    PutCursorOn(screen, field.rule.field);
    // The key that met the refusal is cleared, so an Esc or F3 does not linger in the state after
    // its action was turned down.
    screen.state.key = 0;
    screen.action = forms::kFormReenter;
    forms::ShowFieldMessage(message);
}

// The table's codes with what they mean, in a lookup list under the field (over it when there is
// no room below), from the code the field holds.
int16_t CodeFields::list(forms::FormScreen& screen, const Field& field) const {
    const int16_t number = field.rule.field;
    std::vector<std::string> names;
    std::vector<const TableCode*> listed;
    const std::string now(TrimmedField(screen.texts.at(number).value));
    int16_t current = 1;
    const size_t width = field.rule.table->code.width;
    for (const TableCode& c : *field.codes) {
        // Deleted codes are left out even where deletedCount lets them be typed.
        if (c.code.empty() || c.deleted) continue;
        std::string name = c.code;
        // Padding the code to the table's width lines up the meanings: "A" in a table of width 2
        // is followed by three blanks. The entry is then cut or filled to exactly the list's entry
        // length.
        name.resize(std::max(width, name.size()), ' ');
        name = (name + "  " + c.meaning).substr(0, menus::kLookupEntryLength);
        name.resize(menus::kLookupEntryLength, ' ');
        names.push_back(std::move(name));
        listed.push_back(&c);
        // An empty field starts the list on the rule's one code, if it has one; with no match the
        // list starts at entry 1.
        if (c.code == (now.empty() ? field.rule.only : now)) current = static_cast<int16_t>(listed.size());
    }
    screen.action = forms::kFormReenter;
    if (names.empty()) {
        forms::PlayWarning();
        forms::ShowFieldMessage("There are no " + std::string(field.rule.table->name) + " to choose from yet.");
        return 0;
    }
    const forms::FieldDef& def = screen.defs.at(number);
    const int count = static_cast<int>(names.size());
    int frameRow = def.row() + 1;
    // With five codes, a field on row 15 gets its list at row 16, while one on row 16 gets it at
    // row 8. If neither side has room, the list stays below.
    if (def.row() + count > kBottomRow - 2 && def.row() - count - 3 >= kTopRow) frameRow = def.row() - count - 3;
    console::Locate(frameRow, std::max(1, def.leftCol() - 2));
    int16_t bottom = kBottomRow, action = 0;
    std::string key;
    menus::LookupList(names, current, bottom, key, action, screen.setup);
    if (key != "\r" || current < 1 || current > count) return 0;  // left with Esc
    // `names` and `listed` grow together, so the chosen entry's number, counted from 1, finds its
    // record here.
    PutField(screen, number, listed[static_cast<size_t>(current - 1)]->code);
    CheckFields(screen, number, number);
    // The record counts as changed even when the code chosen is the one the field already held.
    screen.state.recordDirty = -1;
    return number;
}

}  // namespace records
