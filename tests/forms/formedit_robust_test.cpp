// Random keys and clicks anywhere, on a form with every kind of field and some odd field data,
// never leave the edit loop in a state it cannot go on from.
#include <random>

#include "tests/forms/formedit_fixture.h"

namespace forms::testing {
namespace {

// Each step sends one random event and then checks that the page number is valid, that the record
// has its full length and that the texts of the page have their exact widths.
TEST_F(FormEditTest, RandomKeysAndClicksKeepEveryTextAndTheBlockInShape) {
    // The 7 ties the list to the Choice field below, the seventh one added.
    SetChoiceTable({{"7", "ONE", "TWO"}});
    Add(FieldType::Text, 2, 10, 8);
    Add(FieldType::Integer, 3, 10, 6).setLowLimit(0);
    Add(FieldType::Date, 4, 10, 10);
    Add(FieldType::Phone, 5, 10, 14);
    Add(FieldType::Toggle, 6, 10, 1).setChoiceChars("Y/N");
    Add(FieldType::Notes, 8, 10, 30);
    Add(FieldType::Choice, 12, 10, 6);
    // The same code is sent as ExtendedKey(60) from the key list, so the button's own key also
    // arrives from the keyboard.
    Add(FieldType::Button, 14, 10, 6).setExtra(-60);
    Add(FieldType::Text, 30, 90, 5);                 // off the screen
    Add(FieldType::Text, 15, 40, 0);                 // no width
    Add(FieldType::Notes, 16, 70, 20).setExtra(3);   // bottom row above its top, past column 80
    // Eleven fields come before this, so the second header is entry 12, the other value allowed
    // for state.base below.
    NewPage();
    Add(FieldType::Money, 2, 10, 12).setDecimals(2);
    Add(FieldType::SocialSecurity, 3, 10, 11);
    Add(FieldType::Zip, 4, 10, 10).setProtect(1);
    Open();

    // The fixed seed gives the same events in each run, so a failing step number can be reached
    // again.
    std::mt19937 random(20240611);
    const std::vector<platform::BiosKey> keys = {
        platform::CharKey('\t'), platform::CharKey('\r'), platform::CharKey('\b'), platform::CharKey(27),
        platform::CharKey(16), platform::CharKey(25), platform::CharKey(1), platform::CharKey(255),
        platform::ExtendedKey(scan::kShiftTab), platform::ExtendedKey(scan::kF1), platform::ExtendedKey(scan::kHome),
        platform::ExtendedKey(scan::kUp), platform::ExtendedKey(scan::kPgUp), platform::ExtendedKey(scan::kLeft),
        platform::ExtendedKey(scan::kRight), platform::ExtendedKey(scan::kEnd), platform::ExtendedKey(scan::kDown),
        platform::ExtendedKey(scan::kPgDn), platform::ExtendedKey(scan::kIns), platform::ExtendedKey(scan::kDel),
        platform::ExtendedKey(scan::kCtrlEnd), platform::ExtendedKey(scan::kCtrlHome),
        platform::ExtendedKey(scan::kCtrlPgDn), platform::ExtendedKey(60), platform::ExtendedKey(16),
    };
    for (int step = 0; step < 4000; ++step) {
        // Of ten steps, on average four type a character, four press a key from the list, one
        // clicks and one calls with no new input.
        const unsigned pick = random() % 10;
        if (pick < 4) {
            // Gives 32 to 126, the printable ASCII characters.
            Char(static_cast<char>(32 + random() % 95));
        } else if (pick < 8) {
            Key(keys[random() % keys.size()]);
        } else if (pick < 9) {
            Click(1 + static_cast<int>(random() % 25), 1 + static_cast<int>(random() % 80));
        } else {
            // About one in eight of the bare calls asks for the current field to be taken up
            // afresh, which may happen in the middle of an edit.
            if (random() % 8 == 0) action = kFormReenter;
            Call();
        }
        // Assertions rather than expectations, because after the first broken step the later ones
        // would tell nothing.
        ASSERT_TRUE(state.base == 0 || state.base == 12) << step;
        ASSERT_EQ(RecordBuffer(texts).size(), static_cast<size_t>(defs[0].recordLength())) << step;
        // Only the current page is checked, from the entry after its header up to its field count.
        for (int k = state.base + 1; k <= state.base + defs[static_cast<size_t>(state.base)].fieldCount(); ++k) {
            const FieldType type = EffectiveType(defs[static_cast<size_t>(k)]);
            // A Notes text is as long as its lines make it, and a button's text is not typed into,
            // so neither has to match the width.
            if (type == FieldType::Notes || type == FieldType::Button) continue;
            // This holds for the odd fields too: the one without width must stay empty, and the
            // one off the screen keeps 5 characters.
            ASSERT_EQ(Text(k).size(), static_cast<size_t>(defs[static_cast<size_t>(k)].width())) << step << " " << k;
        }
    }
    SetChoiceTable({});
}

}  // namespace
}  // namespace forms::testing
