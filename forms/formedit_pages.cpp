// The block of fields being edited, the fields that can be entered, and the page rules of
// stacked forms.
#include <algorithm>

#include "forms/formedit_session.h"

namespace forms::formedit {

int EditCall::blockEnd(int header) const {
    if (header < 0 || header >= static_cast<int>(defs_.size()) || !def(header).isHeader()) return header;
    return std::clamp(header + def(header).fieldCount(), header, static_cast<int>(defs_.size()) - 1);
}

void EditCall::limitBlock() { last_ = blockEnd(state_.base); }

bool EditCall::isField(int k) const {
    return k > state_.base && k <= last_ && k < static_cast<int>(texts_.size()) && !def(k).isHeader();
}

bool EditCall::enterableAt(int header, int k) const {
    if (k <= header || k > blockEnd(header) || k >= static_cast<int>(texts_.size())) return false;
    const FieldDef& d = def(k);
    if (d.isHeader() || d.protect() != 0) return false;
    return EffectiveType(d) != FieldType::Choice || FindChoiceList(Choices(), k) >= 0;
}

bool EditCall::enterable(int k) const { return enterableAt(state_.base, k); }

int EditCall::firstEnterable(int header) const {
    for (int k = header + 1; k <= blockEnd(header); ++k)
        if (enterableAt(header, k)) return k;
    return 0;
}

int EditCall::lastEnterable(int header) const {
    for (int k = blockEnd(header); k > header; --k)
        if (enterableAt(header, k)) return k;
    return 0;
}

// The header of the block that ends just before base; -1 when there is none.
int EditCall::earlierBlock() const {
    int header = 0, found = -1;
    while (header < state_.base) {
        if (header >= static_cast<int>(defs_.size()) || !def(header).isHeader()) return -1;
        found = header;
        header = blockEnd(header) + 1;
    }
    return header == state_.base ? found : -1;
}

// Past the last field: on to the next stacked page; past the last page Tab's move goes round to
// the first field of the form, any other back to the last field of this page.
bool EditCall::pastLastField(bool nextField) {
    const int next = last_ + 1;
    if (next < static_cast<int>(defs_.size()) - 1 && def(next).isHeader() && def(next).fieldCount() != 0 &&
        firstEnterable(next) != 0) {
        state_.base = static_cast<int16_t>(next);
        state_.current = static_cast<int16_t>(firstEnterable(next));
        action_ = kFormStart;
        s_.pageMove = true;
        return false;
    }
    if (nextField && state_.base != 0 && firstEnterable(0) != 0) {
        state_.base = 0;
        state_.current = static_cast<int16_t>(firstEnterable(0));
        action_ = kFormStart;
        s_.pageMove = true;
        return false;
    }
    if (nextField) {
        state_.current = static_cast<int16_t>(firstEnterable(state_.base));
        return true;
    }
    state_.current = static_cast<int16_t>(lastEnterable(state_.base));
    state_.previous = 0;
    return true;
}

// At base or below: back to the last field of the earlier page, or to the first of this one.
bool EditCall::atBase() {
    const int earlier = earlierBlock();
    if (earlier >= 0 && firstEnterable(earlier) != 0) {
        const int oldBase = state_.base;
        state_.base = static_cast<int16_t>(earlier);
        state_.current = static_cast<int16_t>(lastEnterable(earlier));
        state_.previous = static_cast<int16_t>(oldBase - 1);
        action_ = kFormStart;
        s_.pageMove = true;
        return false;
    }
    state_.current = static_cast<int16_t>(firstEnterable(state_.base));
    return true;
}

}  // namespace forms::formedit
