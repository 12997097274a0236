// Choice fields: the field's list of choices in a vertical menu below it.
#include "console/input.h"
#include "console/runtime.h"
#include "console/video.h"
#include "forms/formedit_session.h"
#include "menus/pulldown.h"
#include "menus/vertmenu.h"

namespace forms::formedit {

// code: the key that opened the list, handed on to it; 0 for none (Enter).
void EditCall::openChoice(int code) {
    const ChoiceTable& choices = Choices();
    const int list = FindChoiceList(choices, state_.previous);
    if (list < 0) return;
    const std::vector<std::string>& column = choices[static_cast<size_t>(list)];
    s_.choiceItems.clear();
    for (size_t row = 1; row < column.size() && !column[row].empty(); ++row) s_.choiceItems.push_back(column[row]);
    if (s_.choiceItems.empty()) return;
    const FieldDef& d = def(state_.previous);
    console::Locate(d.row(), d.leftCol());
    s_.choiceCurrent = 1;
    s_.choiceBottom = 0;
    s_.choiceWidth = static_cast<int16_t>(d.width());
    s_.choiceAction = menus::action::kOpen;
    std::string key;
    menus::VerticalMenu(s_.choiceItems, s_.choiceCurrent, s_.choiceWidth, s_.choiceBottom, key, s_.choiceAction,
                        setup_);
    state_.choiceOpen = -1;
    if (code != 0) console::StuffKeys(KeyString(code));
}

// The open list takes the key; Enter puts the chosen text into the field, Esc drops the key.
void EditCall::pollChoice() {
    std::string key;
    menus::VerticalMenu(s_.choiceItems, s_.choiceCurrent, s_.choiceWidth, s_.choiceBottom, key, s_.choiceAction,
                        setup_);
    state_.key = KeyCode(key);
    state_.mouseDown = 0;
    if (s_.choiceAction != menus::action::kChosen) return;
    const size_t chosen = static_cast<size_t>(s_.choiceCurrent) - 1;
    closeChoice();
    if (state_.key == keys::kEnter && chosen < s_.choiceItems.size()) {
        std::string& text = edited().value;
        text = s_.choiceItems[chosen];
        text.resize(static_cast<size_t>(s_.choiceWidth), ' ');
        s_.editKind = kAnyCharacter;
        state_.fieldEdited = -1;
        rewriteText();
    } else {
        state_.key = 0;
    }
}

void EditCall::closeChoice() {
    s_.choiceAction = menus::action::kClose;
    std::string key;
    menus::VerticalMenu(s_.choiceItems, s_.choiceCurrent, s_.choiceWidth, s_.choiceBottom, key, s_.choiceAction,
                        setup_);
    state_.choiceOpen = 0;
}

}  // namespace forms::formedit
