// The form edit loop: one call's order of work, starting a form, entering and leaving fields,
// and refused values.
#include "forms/formedit.h"

#include <algorithm>
#include <utility>

#include "console/dates.h"
#include "console/runtime.h"
#include "console/timing.h"
#include "console/video.h"
#include "fields/qscalc.h"
#include "forms/formedit_session.h"
#include "formmodel/fieldconvert.h"
#include "forms/scrndisp.h"
#include "platform/runstate.h"

namespace forms {

namespace formedit {

namespace {

// The run's edit loop: the application's choice lists, the monochrome switch, and the words
// of the form being edited with those of the forms that nested forms interrupted.
struct EditLoop {
    ChoiceTable choices;
    int16_t monochrome = 0;
    bool autoSkip = true;
    // NestedForm moves these words onto the back of `interrupted` and takes them from there again,
    // so the vector works as a stack with the innermost interruption last.
    Session active;
    std::vector<Session> interrupted;
};

EditLoop& Loop() { return platform::run().part<EditLoop>(); }

}  // namespace

ChoiceTable& Choices() { return Loop().choices; }

bool AutoSkip() { return Loop().autoSkip; }

namespace {

bool IsMonochromeDisplay(int code) { return code == 1 || code == 2 || code == 4; }

std::string LimitText(double limit, FieldType type) {
    const bool date = type == FieldType::Date || type == FieldType::DateDMY;
    // A date field's limit is a day number and is shown as a date. A limit outside the calendar's
    // first and last day drops through to the plain number below.
    if (date && limit >= console::kFirstDay && limit <= console::kLastDay) {
        const int days = static_cast<int>(limit);
        return type == FieldType::Date ? console::DaysToDate(days) : console::DaysToDayFirstDate(days);
    }
    return ShortestNumber(limit);
}

const std::string kArrow = "\xC4\xC4\xC4\x10";  // ───►

}  // namespace

int16_t KeyCode(const std::string& key) {
    if (key.empty()) return 0;
    // An extended key arrives as a zero byte followed by its scan code: bytes 0 and 59 give -59. A
    // zero byte on its own falls through and gives 0, the same as no key.
    if (key[0] == '\0' && key.size() >= 2) return static_cast<int16_t>(-static_cast<uint8_t>(key[1]));
    return static_cast<uint8_t>(key[0]);
}

std::string KeyString(int code) {
    // The way back from KeyCode: -59 becomes the bytes 0 and 59 again. Code 0 would give a string
    // of one zero byte, not an empty one, so openChoice tests for 0 before it stuffs the key.
    if (code < 0) return std::string{'\0', static_cast<char>(-code)};
    return std::string(1, static_cast<char>(code));
}

bool IsAltLetterOrDigitKey(int code) {
    return code < 0 && platform::scan::IsAltLetterOrDigit(static_cast<uint8_t>(-code));
}

// The object lasts for one EditForm call. Whatever the next call needs must be kept in the session
// or in FormEditState, not in a member of this class.
EditCall::EditCall(FieldTextTable& texts, FieldDefTable& defs, FormEditState& state,
                   const menus::ScreenSetup& setup, int16_t& action, Session& session)
    : texts_(texts), defs_(defs), state_(state), setup_(setup), action_(action), s_(session) {}

void EditCall::run() {
    if (texts_.size() < std::max<size_t>(defs_.size(), 1)) texts_.resize(std::max<size_t>(defs_.size(), 1));
    if (action_ == 0 || action_ == kFormStart) {
        // start() leaves `previous` at 0 and `current` above the base, so the comparison further
        // down enters the first field within this same call.
        start();
    } else if (action_ == kFormReenter) {
        // `current` and `previous` are equal here, so only the commit flag makes enterField run
        // again for the same field.
        s_.commit = true;
        setCursorShape();
    }
    action_ = kFormContinue;
    limitBlock();
    state_.key = 0;
    state_.mouseDown = 0;
    if (firstEnterable(state_.base) == 0) {
        idleCall();
        return;
    }
    if (state_.current != state_.previous || s_.commit) {
        if (!enterField()) return;
    }
    // This has to follow enterField, which closes the message window; opened any earlier, the
    // message would vanish at once. The text is cleared afterwards, so it is shown for one entry
    // only.
    if (!s_.fieldMessage.empty() && isField(state_.current)) {
        const int row = def(state_.current).row();
        OpenMessageWindow(s_.message, s_.fieldMessage, row, row, monochrome());
    }
    s_.fieldMessage.clear();
    keyTaken_ = false;
    if (state_.choiceOpen) {
        pollChoice();
    } else if (s_.notesEditing) {
        pollNotes();
    } else {
        readKeyAndMouse();
    }
    // Comes before the mouse and key steps because it may cancel either one: a click on the
    // message window, or the Esc or F1 that closed it, must not act on the form as well.
    dismissMessage();
    if (state_.mouseDown) handleMouse();
    if (s_.notesEditing && !keyTaken_) notesKeys();
    // When pollChoice has just taken a choice, the list is closed and Enter is still in `key`. It
    // is handled here as an ordinary Enter, so choosing a text also moves on to the next field.
    if (!keyTaken_ && !s_.notesEditing && !state_.choiceOpen) handleKey();
    // Runs before the leaving test because it may change `current`: a character typed in the last
    // position moves off the field and stores it in one call.
    if (state_.current == state_.previous && state_.cursorPos != s_.lastCursorPos) moveInField();
    if (state_.current != state_.previous || s_.commit) leaveField();
    s_.lastCursorPos = state_.cursorPos;
}

// A form with nothing to enter still reports its keys and clicks.
void EditCall::idleCall() {
    s_.commit = false;
    state_.previous = state_.current;
    readKeyAndMouse();
}

void EditCall::start() {
    // The message window and the list are closed while the session still holds the words needed to
    // close them; the reset below wipes those words.
    CloseMessageWindow(s_.message);
    if (state_.choiceOpen) closeChoice();
    const bool pageMove = s_.pageMove;
    std::string fieldMessage = std::move(s_.fieldMessage);
    s_ = Session{};
    // A message the screen has set before asking for a new start survives the reset, and run()
    // shows it once the field is entered.
    s_.fieldMessage = std::move(fieldMessage);
    // Paging between stacked forms changes no record: what was unsaved stays unsaved.
    if (!pageMove) state_.recordDirty = 0;
    state_.previous = 0;
    state_.choiceOpen = 0;
    if (state_.current <= state_.base) state_.current = static_cast<int16_t>(state_.base + 1);
    s_.cursorBottom = IsMonochromeDisplay(console::DetectMonitor()) ? 12 : 7;
    std::string& buffer = RecordBuffer(texts_);
    // An empty record buffer becomes a blank record of full length. The lower bound of 0 keeps a
    // negative length from turning into a huge unsigned size.
    if (buffer.empty() && !defs_.empty()) buffer.assign(static_cast<size_t>(std::max(0, defs_[0].recordLength())), ' ');
    storeAllFields();
    limitBlock();
    if (last_ > state_.base) ShowFields(state_.base + 1, last_, texts_, defs_);
    setCursorShape();
}

// Every field is brought to its width, gets its mask separators and goes into the record
// buffer. A field whose text is already what its record bytes show keeps those bytes, so that
// opening a record changes none of it (a number shown with fewer decimals than it holds).
void EditCall::storeAllFields() {
    const int last = std::min(LastFieldIndex(defs_), static_cast<int>(defs_.size()) - 1);
    for (int k = 1; k <= last; ++k) {
        const FieldDef& d = def(k);
        const FieldType type = EffectiveType(d);
        if (d.isHeader() || type == FieldType::Notes || type == FieldType::Button) continue;
        std::string& text = texts_[static_cast<size_t>(k)].value;
        text.resize(static_cast<size_t>(d.width()), ' ');
        PutMaskSeparators(type, text);
    }
    // The record is turned into text in a copy, which is then compared with the real texts. The
    // pass above must come first, so that missing blanks or separators don't count as a difference
    // and cause a store.
    FieldTextTable shown = texts_;
    LoadFieldsFromRecord(1, last, shown, defs_);
    for (int k = 1; k <= last; ++k) {
        const FieldDef& d = def(k);
        const FieldType type = EffectiveType(d);
        if (d.isHeader() || type == FieldType::Notes || type == FieldType::Button) continue;
        if (shown[static_cast<size_t>(k)].value == texts_[static_cast<size_t>(k)].value) continue;
        int error = 0;
        StoreField(k, texts_, defs_, error);
    }
}

void EditCall::setCursorShape() const {
    const int bottom = s_.cursorBottom;
    console::SetCursorShape(state_.insertMode == -1 ? bottom / 2 : bottom - 1, bottom);
}

bool EditCall::monochrome() const {
    // The BIOS keeps the display controller's port at 0040:0063. Its low byte is B4 for the
    // monochrome port 3B4 and D4 for the colour port 3D4.
    return console::PeekByte(0x40, 0x63) == 0xB4 || Loop().monochrome != 0;
}

bool EditCall::enterField() {
    s_.commit = false;
    const bool nextField = s_.nextField;
    s_.nextField = false;
    int k = state_.current;
    // A clicked field is taken without the search below, provided it is not protected with -1 and,
    // for a Choice field, has a list.
    const bool clicked = k == s_.clickedField && isField(k) && def(k).protect() != -1 &&
                         (EffectiveType(def(k)) != FieldType::Choice || FindChoiceList(Choices(), k) >= 0);
    s_.clickedField = 0;
    if (!clicked) {
        // The search goes on in the direction of the move: coming from field 3 to a field 4 that
        // can't be entered, it tries 5; coming from 5 it tries 3. After start() `previous` is 0,
        // so it runs forward.
        const int direction = state_.previous < k ? 1 : -1;
        while (k > state_.base && k <= last_ && !enterable(k)) k += direction;
        if (k > last_) {
            if (!pastLastField(nextField)) return false;
        } else if (k <= state_.base) {
            if (!atBase()) return false;
        } else {
            state_.current = static_cast<int16_t>(k);
        }
    }
    CloseMessageWindow(s_.message);
    state_.choiceOpen = 0;
    s_.notesEditing = false;
    state_.fieldEdited = 0;
    // From here `previous` names the field being edited. Key handling changes only `current`, and
    // the difference between the two is what makes run() leave the field.
    state_.previous = state_.current;
    const FieldDef& d = def(state_.current);
    const FieldType type = EffectiveType(d);
    std::string& text = edited().value;
    if (type != FieldType::Notes && type != FieldType::Button && text.size() != static_cast<size_t>(d.width())) {
        text.resize(static_cast<size_t>(d.width()), ' ');
        PutMaskSeparators(type, text);
    }
    // refuseValue puts this text back, and EnteredText hands it to the screen, so it is taken
    // after the width and separators have been put right.
    s_.enteredText = text;
    s_.typed.assign(text.size(), false);
    state_.cursorPos = type == FieldType::Phone ? 2 : 1;
    s_.replaceFirst = true;
    s_.mask = EditMask(type, d.width());
    // The edit kind decides which characters acceptCharacter takes. It holds for this visit only:
    // pollChoice switches a Choice field to kAnyCharacter, so that the Enter that follows moves on
    // instead of opening the list again.
    switch (type) {
        case FieldType::UpperText: s_.editKind = kUpperCase; break;
        case FieldType::Integer: case FieldType::Long: case FieldType::NumericText:
        case FieldType::Date: case FieldType::DateDMY: case FieldType::Phone:
        case FieldType::SocialSecurity: case FieldType::Zip:
            s_.editKind = kDigits;
            break;
        case FieldType::Single: case FieldType::Double: s_.editKind = kFloatNumber; break;
        case FieldType::Money: s_.editKind = kMoneyAmount; break;
        case FieldType::Toggle: s_.editKind = kToggleField; break;
        case FieldType::Choice: s_.editKind = kChoiceList; break;
        case FieldType::Capitalised: s_.editKind = kCapitalise; break;
        case FieldType::Button: s_.editKind = kButtonField; break;
        default: s_.editKind = kAnyCharacter; break;
    }
    s_.lastCursorPos = state_.cursorPos;
    if (type == FieldType::Notes) openNotes();
    if (type == FieldType::Button) markButton();
    return true;
}

void EditCall::leaveField() {
    CloseMessageWindow(s_.message);
    unmarkButton();
    // The field being left is `previous`; `current` may already name the field the cursor is going
    // to.
    const int field = state_.previous;
    if (!isField(field)) return;
    const FieldType type = EffectiveType(def(field));
    if (type == FieldType::Notes) closeNotes();
    if (state_.fieldEdited) {
        state_.recordDirty = -1;
        // The century has to be settled before StoreField, which works from the field's text.
        if (IsDateType(type)) takeWindowCentury();
        int error = 0;
        StoreField(field, texts_, defs_, error);
        if (error != 0) {
            refuseValue(error);
            return;
        }
    }
    if (type != FieldType::Notes) ShowFields(field, field, texts_, defs_);
    // Calculated fields are worked out only after the value was accepted; a refused value has
    // returned above.
    if (state_.fieldEdited) fields::RecalculateFields(state_.base, field, defs_, texts_);
}

// A year whose two digits were typed in this visit, under a century that was not, takes the
// century of the window: the century shown is the mask's or the old date's, not the user's.
void EditCall::takeWindowCentury() {
    const auto typedAt = [&](int position) {
        return static_cast<size_t>(position) <= s_.typed.size() && s_.typed[static_cast<size_t>(position) - 1];
    };
    const int century = kCenturyPosition;
    // With only the last two year digits typed, the window decides the century. If either century
    // digit was typed too, the year stays as it was entered.
    if (typedAt(century + 2) && typedAt(century + 3) && !typedAt(century) && !typedAt(century + 1))
        PutWindowCentury(edited().value);
}

// The text the field had on entry comes back, the message says why, and the cursor stays in
// the field; a second refusal in the same visit gives back that same text again.
void EditCall::refuseValue(int error) {
    const int field = state_.previous;
    const FieldDef& d = def(field);
    // One step puts the entry text back and keeps the refused text for the message.
    const std::string rejected = std::exchange(edited().value, s_.enteredText);
    s_.typed.assign(s_.typed.size(), false);
    std::string message;
    if (error == kInvalidDate) {
        message = "Invalid Date!  " + kArrow + "(" + rejected + ")";
    } else {
        const FieldType type = EffectiveType(d);
        message = "Value out of range!  " + kArrow + "(" + rejected + ")\r" + LimitText(d.lowLimit(), type) + " .. " +
                  LimitText(d.highLimit(), type);
    }
    ShowFields(field, field, texts_, defs_);
    OpenMessageWindow(s_.message, message, d.row(), d.row(), monochrome());
    console::Beep();
    // With `current` back on the field and commit off, the next call does not enter it afresh, so
    // enteredText stays as it was. The key is cleared so that the screen doesn't act on it.
    // `fieldEdited` stays set, so the restored text is stored when the field is left.
    state_.current = static_cast<int16_t>(field);
    state_.cursorPos = 1;
    s_.replaceFirst = true;
    s_.commit = false;
    s_.nextField = false;
    state_.key = 0;
}

}  // namespace formedit

void EditForm(FieldTextTable& texts, FieldDefTable& defs, FormEditState& state, const menus::ScreenSetup& setup,
              int16_t& action) {
    formedit::EditCall(texts, defs, state, setup, action, formedit::Loop().active).run();
}

NestedForm::NestedForm() {
    formedit::EditLoop& loop = formedit::Loop();
    loop.interrupted.push_back(std::move(loop.active));
    // A moved-from session has no defined contents, so the nested form is given a fresh one.
    loop.active = formedit::Session{};
}

NestedForm::~NestedForm() {
    formedit::EditLoop& loop = formedit::Loop();
    // Takes back the session pushed last, so nested forms must end in the reverse order of their
    // creation, as local objects do.
    loop.active = std::move(loop.interrupted.back());
    loop.interrupted.pop_back();
}

// A list that is already open is not affected, since openChoice copied its rows into the session.
void SetChoiceTable(ChoiceTable choices) { formedit::Choices() = std::move(choices); }

void SetMonochromeSwitch(int16_t flag) { formedit::Loop().monochrome = flag; }

void SetAutoSkip(bool on) { formedit::Loop().autoSkip = on; }

// The text goes to the active session: set while a NestedForm lives, it belongs to the nested
// form. An empty text shows nothing.
void ShowFieldMessage(const std::string& text) { formedit::Loop().active.fieldMessage = text; }

// The reference points into the active session and its text changes when the next field is entered
// or a nested form begins. Copy it if it must last longer.
const std::string& EnteredText() { return formedit::Loop().active.enteredText; }

}  // namespace forms
