// The keys of a one-line field, the cursor's moves inside it, and the fields above and below.
#include <algorithm>
#include <string_view>

#include "console/runtime.h"
#include "console/video.h"
#include "fields/qscalc.h"
#include "forms/formedit.h"
#include "forms/formedit_session.h"
#include "formmodel/fieldconvert.h"

namespace forms::formedit {

namespace {

using namespace keys;

// Changes only a to z; accented letters and other bytes above 127 stay as they are.
char Upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

bool OneOf(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// For these types the first character typed after entry replaces the old number. Dates,
// NumericText and text fields keep their old contents and are typed over.
bool ReplacedByFirstKey(FieldType type) {
    return type == FieldType::Integer || type == FieldType::Long || type == FieldType::Single ||
           type == FieldType::Double || type == FieldType::Money;
}

}  // namespace

void EditCall::nextField() {
    ++state_.current;
    // Tells enterField that the user stepped forward by Enter, Tab or running off the end. PgDn
    // and Down can also go past the last field, but without this flag.
    s_.nextField = true;
}

// The moves below only change `current` or `cursorPos`. run() compares them with their earlier
// values afterwards and then calls moveInField or leaveField.
void EditCall::handleKey() {
    const int key = state_.key;
    if (key == 0) return;
    const bool button = s_.editKind == kButtonField;
    // Extended keys are negative and control keys lie below 32, so neither is taken for text.
    if (key >= 32 && key <= 254) {
        typeCharacter(key);
        return;
    }
    switch (key) {
        case kBackspace: backspace(); break;
        case kDel: deleteAtCursor(); break;
        case kLeft:
            if (button) {
                --state_.current;
            } else {
                // This may reach 0, and Right may go one past the end; moveInField turns both into
                // a move to the neighbouring field.
                --state_.cursorPos;
                s_.replaceFirst = false;
            }
            break;
        case kRight:
            if (button) {
                nextField();
            } else {
                ++state_.cursorPos;
                s_.replaceFirst = false;
            }
            break;
        case kHome:
            if (button) break;
            state_.cursorPos = 1;
            s_.replaceFirst = false;
            break;
        case kEnd: {
            if (button) break;
            const std::string& text = edited().value;
            const size_t lastShown = text.find_last_not_of(' ');
            // One past the last character that isn't blank, but never outside the field: "AB" in a
            // width of 5 gives 3, a full field of 5 gives 5, and a blank one gives 1.
            const int after = lastShown == std::string::npos ? 1 : static_cast<int>(lastShown) + 2;
            state_.cursorPos = static_cast<int16_t>(std::max(1, std::min(after, static_cast<int>(text.size()))));
            s_.replaceFirst = false;
            break;
        }
        case kIns:
            state_.insertMode = state_.insertMode == -1 ? 0 : -1;
            setCursorShape();
            break;
        case kEnter:
            if (s_.editKind == kChoiceList) {
                openChoice(0);
                // Enter was used up by opening the list, so the screen must not see it.
                state_.key = 0;
            } else if (button) {
                pressButton(false);
            } else {
                nextField();
            }
            break;
        case kTab: nextField(); break;
        case kShiftTab: --state_.current; break;
        case kUp: goAbove(); break;
        case kDown: goBelow(); break;
        case kCtrlHome: state_.current = static_cast<int16_t>(state_.base + 1); break;
        case kCtrlEnd: state_.current = static_cast<int16_t>(last_); break;
        // The base lies below the form's first field, so enterField calls atBase. In the same way
        // PgDn goes to last_ + 1, which leads to pastLastField.
        case kPgUp: state_.current = state_.base; break;
        case kPgDn: state_.current = static_cast<int16_t>(last_ + 1); break;
        case kF1: showHelp(); break;
        default:
            // Commit makes run() store the field in this call while the key stays in `key` for the
            // screen. The next call then enters the field again. Alt with a letter or digit skips
            // this, so an unfinished value is neither stored nor refused.
            if (!IsAltLetterOrDigitKey(key)) s_.commit = true;
            break;
    }
}

// Whether the field's edit kind takes the character, and what it becomes.
bool EditCall::acceptCharacter(char& c, bool& toggleSpace) const {
    const std::string& text = texts_[static_cast<size_t>(state_.previous)].value;
    const int pos = state_.cursorPos;
    switch (s_.editKind) {
        case kAnyCharacter: return true;
        case kUpperCase: c = Upper(c); return true;
        case kCapitalise:
            // Positions count from 1, so text[pos - 2] is the character before the cursor. In "new
            // york" the y at position 5 follows the blank at index 3 and becomes Y.
            if (pos == 1 || (pos >= 2 && static_cast<size_t>(pos - 2) < text.size() && text[pos - 2] == ' ')) c = Upper(c);
            return true;
        // Signs are taken only in fields without a mask; a masked field takes digits and blanks.
        case kDigits: return s_.mask.empty() ? OneOf(c, "+- 1234567890") : OneOf(c, " 1234567890");
        case kFloatNumber: return OneOf(c, " +-.1234567890EeDd");
        case kMoneyAmount: return OneOf(c, " $+-,.1234567890");
        case kToggleField: {
            // The two choices are the first and third characters, so the string needs at least
            // three: "Y/N" gives Y and N.
            const std::string choices = def(state_.previous).choiceChars();
            const char first = Upper(choices[0]), second = Upper(choices[2]);
            if (c == ' ') {
                toggleSpace = true;
                // Space switches to the other choice: with "Y/N", Y becomes N, and anything else,
                // a blank included, becomes Y.
                const char now = pos >= 1 && static_cast<size_t>(pos) <= text.size() ? Upper(text[pos - 1]) : ' ';
                c = now == first ? second : first;
            } else {
                c = Upper(c);
            }
            return c == first || c == second;
        }
        default: return false;
    }
}

void EditCall::typeCharacter(int code) {
    if (s_.editKind == kChoiceList) {
        openChoice(code);
        return;
    }
    char c = static_cast<char>(code);
    bool toggleSpace = false;
    if (!acceptCharacter(c, toggleSpace)) return;
    std::string& text = edited().value;
    // Typing 4 on a fresh "  123" gives "4    ". A cursor key or Backspace clears replaceFirst
    // beforehand, and the old number can then be edited.
    if (s_.replaceFirst && ReplacedByFirstKey(EffectiveType(def(state_.previous)))) {
        text.assign(text.size(), ' ');
        state_.cursorPos = 1;
    }
    s_.replaceFirst = false;
    const int pos = state_.cursorPos;
    if (pos < 1 || pos > static_cast<int>(text.size()) || fixedAt(pos)) return;
    s_.typed.resize(text.size());
    if (state_.insertMode == -1) {
        // Dropping the stretch's last character before inserting keeps the length and the
        // separators in place. Without a mask, X typed at position 2 of "ABCD" gives "AXBC".
        const int end = stretchEnd(pos);
        text.erase(static_cast<size_t>(end) - 1, 1);
        text.insert(static_cast<size_t>(pos) - 1, 1, c);
        // The typed flags shift exactly as the characters do; otherwise takeWindowCentury would
        // look at the wrong digits.
        s_.typed.erase(s_.typed.begin() + (end - 1));
        s_.typed.insert(s_.typed.begin() + (pos - 1), true);
    } else {
        text[static_cast<size_t>(pos) - 1] = c;
        s_.typed[static_cast<size_t>(pos) - 1] = true;
    }
    rewriteText();
    state_.fieldEdited = -1;
    // A toggle updates the calculated fields at once, while other fields wait until they are left.
    // A space that flips the toggle also leaves the cursor where it is, so it can be pressed
    // again.
    if (s_.editKind == kToggleField) fields::RecalculateFields(state_.base, state_.previous, defs_, texts_);
    // Without autoskip a full field keeps the cursor on its last position.
    if (!toggleSpace && (AutoSkip() || pos < static_cast<int>(text.size()))) ++state_.cursorPos;
}

void EditCall::backspace() {
    if (s_.editKind == kChoiceList || s_.editKind == kButtonField) return;
    // The cursor moves even when nothing can be erased. From position 1 it goes to 0 and
    // moveInField steps to the previous field; on a separator it is carried on to the left.
    --state_.cursorPos;
    s_.replaceFirst = false;
    const int pos = state_.cursorPos;
    std::string& text = edited().value;
    if (pos < 1 || pos > static_cast<int>(text.size()) || fixedAt(pos)) return;
    // In insert mode the rest of the stretch closes up; in overtype mode the character only
    // becomes a blank.
    if (state_.insertMode == -1) {
        deleteAtCursor();
        return;
    }
    text[static_cast<size_t>(pos) - 1] = ' ';
    rewriteText();
    state_.fieldEdited = -1;
}

void EditCall::deleteAtCursor() {
    if (s_.editKind == kChoiceList || s_.editKind == kButtonField) return;
    s_.replaceFirst = false;
    const int pos = state_.cursorPos;
    std::string& text = edited().value;
    if (pos < 1 || pos > static_cast<int>(text.size()) || fixedAt(pos)) return;
    // Only the stretch up to the next separator closes up, with a blank filling its end: deleting
    // at position 2 of "ABCD" without a mask gives "ACD ".
    const int end = stretchEnd(pos);
    text.erase(static_cast<size_t>(pos) - 1, 1);
    text.insert(static_cast<size_t>(end) - 1, 1, ' ');
    s_.typed.resize(text.size());
    s_.typed.erase(s_.typed.begin() + (pos - 1));
    s_.typed.insert(s_.typed.begin() + (end - 1), false);
    rewriteText();
    state_.fieldEdited = -1;
}

bool EditCall::fixedAt(int pos) const {
    return pos >= 1 && static_cast<size_t>(pos) <= s_.mask.size() && s_.mask[static_cast<size_t>(pos) - 1] == kMaskFixed;
}

// The last position of the stretch that starts at pos: up to the next fixed mask position, or
// to the end of the text.
int EditCall::stretchEnd(int pos) const {
    // With fixed positions 3 and 6, a start at 4 gives 5, and a start at 7 gives the end of the
    // text.
    const int size = static_cast<int>(texts_[static_cast<size_t>(state_.previous)].value.size());
    for (int p = pos + 1; p <= size; ++p)
        if (fixedAt(p)) return p - 1;
    return size;
}

void EditCall::rewriteText() const {
    const FieldDef& d = def(state_.previous);
    console::PrintAt(texts_[static_cast<size_t>(state_.previous)].value, d.row(), d.leftCol(), console::kKeepAttribute);
}

// After the cursor moved: off either end into the next or previous field, over the mask's fixed
// positions, and past a date's century digits.
void EditCall::moveInField() {
    if (s_.editKind == kButtonField || s_.notesEditing || EffectiveType(def(state_.previous)) == FieldType::Notes) return;
    const int size = static_cast<int>(edited().value.size());
    int pos = state_.cursorPos;
    // run() calls this only when the position has changed, so the two are never equal and the sign
    // gives the direction of the move.
    const int direction = pos > s_.lastCursorPos ? 1 : -1;
    if (pos >= 1 && pos <= size && fixedAt(pos)) {
        while (pos >= 1 && pos <= size && fixedAt(pos)) pos += direction;
        // Moving right over a date's second separator lands on 7, the first century digit, and
        // goes on to 9. Moving left from 9 stops at 8, so the century can still be reached and
        // typed.
        const FieldType type = EffectiveType(def(state_.previous));
        if ((type == FieldType::Date || type == FieldType::DateDMY) && direction > 0 && pos == 7) pos = 9;
        // A mask that starts with a separator keeps the cursor on its first typed position.
        if (pos < 1)
            for (pos = 1; pos <= size && fixedAt(pos);) ++pos;
    }
    if (pos > size) {
        nextField();
        pos = 1;
    } else if (pos < 1) {
        --state_.current;
        pos = 1;
    }
    state_.cursorPos = static_cast<int16_t>(pos);
}

int EditCall::cursorColumn() const {
    const FieldDef& d = def(state_.previous);
    // In a notes field the column comes from the editor's window, less the part scrolled off to
    // the left.
    if (EffectiveType(d) == FieldType::Notes) return s_.editor.winCol + s_.editor.col - s_.editor.leftCol;
    return d.leftCol() + state_.cursorPos - 1;
}

// Of the enterable fields on the nearest row above (direction -1) or below (+1): the last that
// does not start right of the cursor, or the first of them; 0 when there is no such row.
int EditCall::nearestRowField(int direction) const {
    const int row = def(state_.previous).row();
    int nearest = 0;
    for (int k = state_.base + 1; k <= last_; ++k) {
        if (!enterable(k)) continue;
        const int r = def(k).row();
        // Multiplying by the direction lets one test serve both ways. From row 10 going up, row 8
        // gives (8 - 10) * -1 = 2 and counts; row 12 gives -2 and is passed over.
        if ((r - row) * direction <= 0) continue;
        if (nearest == 0 || (r - nearest) * direction < 0) nearest = r;
    }
    if (nearest == 0) return 0;
    const int column = cursorColumn();
    int first = 0, chosen = 0;
    for (int k = state_.base + 1; k <= last_; ++k) {
        if (!enterable(k) || def(k).row() != nearest) continue;
        if (first == 0) first = k;
        // With fields at columns 5, 30 and 60 and the cursor at 40, the one at 30 wins. This
        // relies on the fields of a row being numbered from left to right.
        if (def(k).leftCol() <= column) chosen = k;
    }
    return chosen != 0 ? chosen : first;
}

void EditCall::goAbove() {
    if (const int k = nearestRowField(-1)) {
        state_.current = static_cast<int16_t>(k);
        return;
    }
    // With no row above, Up goes to the first field that can be entered. Pressed there, it goes to
    // the base, and enterField calls atBase.
    const int first = firstEnterable(state_.base);
    state_.current = static_cast<int16_t>(state_.previous == first ? state_.base : first);
}

void EditCall::goBelow() {
    if (const int k = nearestRowField(1)) {
        state_.current = static_cast<int16_t>(k);
        return;
    }
    // The same downwards: first to the last field that can be entered, and from there past the end
    // of the form.
    const int last = lastEnterable(state_.base);
    state_.current = static_cast<int16_t>(state_.previous == last ? last_ + 1 : last);
}

void EditCall::showHelp() {
    // A click on a button that gives F1 sets the key after dismissMessage has run. Without the
    // second test, the click that closed the window would open it again.
    if (s_.message.open() || s_.messageDismissed) return;
    const std::string& help = edited().help;
    OpenMessageWindow(s_.message, help.empty() ? "No help for this field." : help, console::CursorRow(),
                      def(state_.previous).row(), monochrome());
}

// Any key or click closes the message window. It then goes on as usual, except Esc and F1,
// which only close it, and a click on the window itself.
void EditCall::dismissMessage() {
    // The flag holds for one call, just long enough for showHelp to see it.
    s_.messageDismissed = false;
    if (!s_.message.open() || (state_.key == 0 && state_.mouseDown == 0)) return;
    const MessageWindow& window = s_.message;
    const bool onWindow = state_.mouseDown != 0 && state_.mouseRow >= window.top && state_.mouseRow <= window.bottom &&
                          state_.mouseCol >= window.left && state_.mouseCol <= window.right;
    CloseMessageWindow(s_.message);
    s_.messageDismissed = true;
    // Only a click on the window is used up; a click elsewhere closes it and still reaches
    // handleMouse.
    if (onWindow) state_.mouseDown = 0;
    if (state_.key == kEsc || state_.key == kF1) {
        state_.key = 0;
        s_.notesKey.clear();  // the notes editor's copy of the key
    }
}

}  // namespace forms::formedit
