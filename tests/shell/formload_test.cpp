/*
 * Checks how a form from the library reaches the screen and how a message form gets its answer,
 * with scripted keys standing in for the keyboard. LoadForm draws a form and fills the caller's
 * text and definition tables; AskForm shows a message, waits for a button key and returns the
 * answer's number. Both work on the current machine's screen, which some tests swap with a
 * MachineScope. The last tests damage or remove the library files, to check the built-in texts and
 * CheckFormLibrary's report.
 */
#include "forms/formload.h"

#include "forms/formlib.h"
#include "forms/scrndisp.h"
#include "tests/shell/shell_fixture.h"

namespace forms {
namespace {

using shell::testing::ShellTest;

class FormLoadTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        BuildShellLibrary();
    }
    menus::ScreenSetup setup;
};

TEST_F(FormLoadTest, LoadFormRecreatesTheTablesToTheFieldCount) {
    // Both tables start at the wrong size, one too long and one too short, and hold a stale value,
    // so only a real resize passes. INVTERM has 3 fields and entry 0 describes the whole form,
    // which gives 4 entries.
    forms::FieldTextTable texts(40);
    forms::FieldDefTable defs(2);
    texts[5].value = "stale";
    LoadForm("TALY15.QSL", "INVTERM", texts, defs);
    ASSERT_EQ(texts.size(), 4u);
    ASSERT_EQ(defs.size(), 4u);
    EXPECT_EQ(defs[0].fieldCount(), 3);
    EXPECT_EQ(defs[0].recordLength(), 37);
    // Names come back padded with spaces to eight characters.
    EXPECT_EQ(defs[3].name(), "TERMS   ");
    EXPECT_EQ(attrAt(4, 50), 0x70);
}

TEST_F(FormLoadTest, MonochromeWithSlashBOrOnAMonochromeDisplay) {
    forms::FieldTextTable texts;
    forms::FieldDefTable defs;
    LoadForm("TALY15.QSL", "COPYRIGH", texts, defs);
    EXPECT_EQ(FormColourMode(), 0);
    EXPECT_EQ(attrAt(2, 2), 0x1E);
    // The switch counts even when it follows other text without a space.
    SetProgramCommandLine("DATA/BW");
    EXPECT_EQ(FormColourMode(), 3);
    LoadForm("TALY15.QSL", "COPYRIGH", texts, defs);
    // The expected value comes from ColourModeAttribute itself, so this shows that mode 3 is
    // applied, not what the mapping yields.
    EXPECT_EQ(attrAt(2, 2), forms::ColourModeAttribute(0x1E, 3));
    // Cleared so that the mode 3 below can come only from the monochrome display.
    SetProgramCommandLine("");
    {
        platform::HeadlessBackend mono(clock, false);
        platform::MachineScope scope(mono, clock);
        EXPECT_EQ(FormColourMode(), 3);
        LoadForm("TALY15.QSL", "COPYRIGH", texts, defs);
        // Video cells count from 0, so (1, 1) is the cell attrAt calls (2, 2).
        EXPECT_EQ(platform::CellAttr(scope.get().video.at(1, 1)), forms::ColourModeAttribute(0x1E, 3));
    }
}

TEST_F(FormLoadTest, AskFormAnswersByTheButtonKeyInEitherCase) {
    struct Case {
        const char* form;
        platform::BiosKey key;
        int answer;
    };
    const Case cases[] = {
        {"SAVENOW", platform::CharKey('y'), 1}, {"SAVENOW", platform::CharKey('Y'), 1},
        {"SAVENOW", platform::CharKey('n'), 2}, {"NOREC", platform::CharKey('\r'), 1},
    };
    for (const Case& c : cases) {
        backend.key(c.key);
        EXPECT_EQ(AskForm("TALY15.QSL", c.form, setup), c.answer) << c.form << " " << int(c.key.character);
        EXPECT_TRUE(backend.scriptDone());
    }
}

TEST_F(FormLoadTest, AskFormKeepsTheMessageUntilAnAnswerKeyComes) {
    fillScreen('-', 0x07);
    backend.text("x7");
    backend.key(platform::ExtendedKey(platform::scan::kF1 + 2));
    // Neither x, 7 nor F3 answers the form, so the wait would go on; the idle limit ends it with
    // ScriptExhausted while the message is still on screen.
    backend.idleLimit = 20;
    EXPECT_THROW(AskForm("TALY15.QSL", "SAVENOW", setup), platform::ScriptExhausted);
    EXPECT_EQ(charAt(10, 20), 's');
    EXPECT_EQ(attrAt(10, 20), 0x4F);
}

TEST_F(FormLoadTest, AskFormLeavesTheScreenAndTheCallersFormAsTheyWere) {
    forms::FieldTextTable texts;
    forms::FieldDefTable defs;
    fillScreen('-', 0x07);
    LoadForm("TALY15.QSL", "INVTERM", texts, defs);
    // Values are changed after loading, so a silent reload of INVTERM would show up as a
    // difference. AskForm is not handed these tables and could touch them only through shared
    // state.
    texts[2].value = "N";
    texts[3].value = "Net 30 days";
    texts[0].value = std::string(37, 'r');
    const auto textsBefore = texts;
    const auto defsBefore = defs;
    const auto screenBefore = cells();
    // The q is ignored and y picks the first button.
    backend.text("qy");
    EXPECT_EQ(AskForm("TALY15.QSL", "DELETE", setup), 1);
    EXPECT_EQ(cells(), screenBefore);
    for (size_t k = 0; k < texts.size(); ++k) {
        EXPECT_EQ(texts[k].value, textsBefore[k].value) << k;
        EXPECT_EQ(texts[k].help, textsBefore[k].help) << k;
        EXPECT_EQ(defs[k].bytes, defsBefore[k].bytes) << k;
    }
}

// A form the library cannot show (missing, or without fields) is said with its built-in text in
// the message box; a question answers by Y, N and Esc, and the screen comes back as it was.
TEST_F(FormLoadTest, AFormTheLibraryCannotShowIsSaidWithItsBuiltInText) {
    struct Case {
        const char* form;
        const char* keys;
        int answer;
        const char* shows;
    };
    // Then the field library is garbage: no message form has fields.
    const Case cases[] = {
        {"NOSUCH", "x", 0, "NOSUCH is missing"},
        {"COPYRIGH", "x", 0, "COPYRIGH is missing"},  // in the library, without fields
        {"NOREC", "\r", 1, "holds no records"},
        {"SAVENOW", "qy", 1, "Save them now?"},
        {"SAVENOW", "N", 2, "Press Y for Yes"},
        {"DELETE", "\x1b", 3, "Delete the record"},
    };
    // Row order matters: the first two rows need the intact field library, and NOREC overwrites it
    // for itself and the rows after it. The remembered lookup must be dropped too, or the earlier
    // result could still be used.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.form);
        if (std::string_view(c.form) == "NOREC") {
            Write("TALY15.QFL", std::string(300, 'x'));
            ForgetFieldLibraryLookup();
        }
        // AskForm restores the screen before it returns, so the message can be read only from a
        // recorded frame.
        shell::testing::ObservedBackend observed(clock);
        platform::MachineScope scope(observed, clock);
        observed.text(c.keys);
        fillScreen('-', 0x07);
        const auto before = cells();
        EXPECT_EQ(AskForm("TALY15.QSL", c.form, setup), c.answer);
        EXPECT_EQ(cells(), before);
        ASSERT_FALSE(observed.frames.empty());
        std::string shown;
        for (int r = 1; r <= 25; ++r) shown += shell::testing::FrameRow(observed.frames[0], r);
        std::string words;  // the box's lines joined, so a wrapped phrase is found
        for (size_t i = 0; i < shown.size(); ++i) {
            const char ch = shown[i];
            // Drops the box's side borders and the '-' background; runs of spaces then shrink to
            // one. Hyphens in the message vanish as well, so a phrase in shows must not contain
            // one.
            if (ch == '\xBA' || ch == '-') continue;
            if (ch == ' ' && (words.empty() || words.back() == ' ')) continue;
            words += ch;
        }
        EXPECT_NE(words.find(c.shows), std::string::npos) << words;
        EXPECT_TRUE(observed.scriptDone());
    }
}

// The start-up check names, per library file, the screens it cannot draw and the message forms
// it cannot ask (no block, or no button to answer with); a whole library gives no line.
TEST_F(FormLoadTest, TheLibraryCheckNamesTheFormsMissingOrDamagedInEachFile) {
    constexpr std::string_view kScreens[] = {"OPENING", "COPYRIGH", "COMP"};
    std::vector<shell::testing::TestForm> forms = {shell::testing::Backdrop()};
    forms.push_back({.name = "COPYRIGH", .top = 2, .left = 2, .bottom = 3, .right = 30});
    forms.push_back({.name = "COMP", .top = 20, .left = 60, .bottom = 21, .right = 79});
    for (const MessageForm& form : MessageForms())
        forms.push_back(shell::testing::Message(std::string(form.name).c_str(), shell::testing::kOk, 'm'));
    Build(forms);
    EXPECT_TRUE(CheckFormLibrary("TALY15.QSL", kScreens).empty());

    // COMP and NOINV lose their screens, while SAVENOW and EC99 keep theirs but have no button.
    // COMP is therefore absent from the QFL line: a plain screen needs no fields.
    std::erase_if(forms, [](const shell::testing::TestForm& form) { return form.name == "COMP" || form.name == "NOINV"; });
    for (auto& form : forms)
        if (form.name == "SAVENOW" || form.name == "EC99") form.fields = "";
    Build(forms);
    EXPECT_EQ(CheckFormLibrary("TALY15.QSL", kScreens),
              (std::vector<std::string>{"Missing or damaged in TALY15.QSL: COMP, NOINV.",
                                        "Missing or damaged in TALY15.QFL: SAVENOW, NOINV, EC99."}));
    // Without the field file no message form can be asked, so the second line lists them from
    // SAVENOW on, including those that were whole before.
    std::filesystem::remove("TALY15.QFL");
    const std::vector<std::string> problems = CheckFormLibrary("TALY15.QSL", kScreens);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_TRUE(problems[1].starts_with("Missing or damaged in TALY15.QFL: SAVENOW, DELETE, PRINTRE,")) << problems[1];
}

}  // namespace
}  // namespace forms
