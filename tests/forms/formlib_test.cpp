#include "forms/formlib.h"

#include "fields/qscalc.h"

#include "forms/scrnlib.h"
#include "tests/forms/library_fixture.h"
#include "tests/support/readonly.h"

namespace forms {
namespace {

using testing::TestForm;

// The fields take 1, 1, 2 and 8 bytes of the record, so with 1-based positions MARK is at 1, CODE
// at 2, QTY at 3 and TOTAL at 5. QTY is four columns wide on screen but needs only the two bytes
// of an Integer.
const TestForm kInvterm{.name = "INVTERM", .top = 1, .left = 1, .bottom = 3, .right = 40,
                        .texts = "help\nCODE = One letter\nformulas\nTOTAL = QTY*2\n",
                        .fields = "MARK Text 2 1 - - -1 - - - - -\n"
                                  "CODE UpperText 2 3 - - - - - - - -\n"
                                  "QTY Integer 2 5-8 - - - - - - - -\n"
                                  "TOTAL Double 3 5-12 - 2 - - - - - -\n"};

class FieldLibraryTest : public testing::LibraryTest {
protected:
    // Sizes the tables as the application's form loading does, then loads.
    int load(const std::string& form) {
        int error = 99;
        LoadFormTables("TALY15", form, defs, texts, error);
        return error;
    }
    FieldDefTable defs;
    FieldTextTable texts;
};

TEST_F(FieldLibraryTest, LoadsFieldsTextsAndRecordPositions) {
    Build({kInvterm});
    ASSERT_EQ(load("INVTERM"), 0);
    ASSERT_EQ(defs.size(), 5u);
    EXPECT_EQ(defs[0].fieldCount(), 4);
    EXPECT_EQ(defs[0].recordLength(), 1 + 1 + 2 + 8);
    EXPECT_EQ(defs[3].name(), "QTY     ");
    EXPECT_EQ(defs[3].recordPos(), 3);
    EXPECT_EQ(defs[4].recordPos(), 5);
    EXPECT_EQ(defs[4].decimals(), 2);
    EXPECT_EQ(texts[2].help, "One letter");
    EXPECT_EQ(texts[1].help, "");
    // QTY in the formula has become a reference to field index 3; the rest of the text is kept.
    EXPECT_EQ(texts[4].formula, fields::FieldReference(3) + "*2");
}

// An installed library or one on a read-only share: the program only reads it.
TEST_F(FieldLibraryTest, AReadOnlyLibraryIsReadAsAnyOther) {
    Build({kInvterm});
    const support::ReadOnlyFile screens(dir_ / "TALY15.QSL"), fields(dir_ / "TALY15.QFL");
    if (!screens.held() || !fields.held()) GTEST_SKIP() << "files cannot be made read-only here";
    int option = 0, error = 99;
    ShowFormScreen("TALY15", "INVTERM", 0, option, error);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(load("INVTERM"), 0);
    EXPECT_EQ(defs[0].fieldCount(), 4);
}

TEST_F(FieldLibraryTest, KeyKeepsTheCallersCaseAndIsCutToEight) {
    Build({kInvterm, {.name = "STATUSCH", .fields = "A Text 1 1 - - - - - - - -\n"}});
    EXPECT_EQ(CountFormFields("TALY15", "INVTERM"), 4);
    EXPECT_EQ(CountFormFields("TALY15.QSL", "INVTERM"), 4);
    EXPECT_EQ(CountFormFields("TALY15", "invterm"), 0);
    EXPECT_EQ(load("invterm"), 1);
    EXPECT_EQ(defs.size(), 1u);
    // Cut to eight characters this is STATUSCH, so the longer name finds that form.
    EXPECT_EQ(load("STATUSCHANGE"), 0);
    EXPECT_EQ(defs[1].name(), "A       ");
    EXPECT_EQ(load("INVTERM "), 0);  // blank padded, so a trailing blank is no difference
    EXPECT_EQ(CountFormFields("NOSUCH", "INVTERM"), 0);
    int error = 0;
    LoadFormFields("NOSUCH", "INVTERM", 0, defs, texts, error);
    // A library that does not exist gives -1, while a form missing from an existing library gives
    // 1.
    EXPECT_EQ(error, -1);
}

TEST_F(FieldLibraryTest, FieldLibraryNameReplacesWhatFollowsTheFirstDot) {
    EXPECT_EQ(FieldLibraryName("TALY15"), "TALY15.QFL");
    EXPECT_EQ(FieldLibraryName("TALY15.QSL"), "TALY15.QFL");
    EXPECT_EQ(FieldLibraryName("build.1/library/TALY15.QSL"), "build.1/library/TALY15.QFL");
    EXPECT_EQ(FieldLibraryName("/tmp/a.b/TALY15"), "/tmp/a.b/TALY15.QFL");
    EXPECT_EQ(FieldLibraryName("A.B.C"), "A.QFL");
}

TEST_F(FieldLibraryTest, TheLastLookupIsRememberedSoTheDirectoryIsSearchedOnce) {
    Build({kInvterm});
    ASSERT_EQ(load("INVTERM"), 0);
    // With the directory entry's name spoilt, only a remembered lookup still finds the block.
    std::string bytes = Read("TALY15.QFL");
    bytes[0] = 'X';
    Write("TALY15.QFL", bytes);
    EXPECT_EQ(load("INVTERM"), 0);
    EXPECT_EQ(texts[2].help, "One letter");
    ForgetFieldLibraryLookup();
    EXPECT_EQ(load("INVTERM"), 1);
}

// The remembered lookup belongs to one library: a form of the same name in a second library
// is looked up there, not taken from the first one's place.
TEST_F(FieldLibraryTest, TheSameFormNameInTwoLibrariesLoadsFromTheLibraryNamed) {
    Build({kInvterm});
    TestForm other = kInvterm;
    other.fields = "WIDE Text 2 1-30 - - - - - - - -\n";
    other.texts = "";
    // Another form ahead of it, so that its block lies elsewhere in the second library.
    const TestForm ahead{.name = "AHEAD", .right = 20, .fields = "A Text 1 1-9 - - - - - - - -\nB Text 1 11-19 - - - - - - - -\n"};
    Build({ahead, other}, "OTHER");
    for (const char* library : {"TALY15", "OTHER", "TALY15"}) {
        SCOPED_TRACE(library);
        int error = 99;
        LoadFormTables(library, "INVTERM", defs, texts, error);
        ASSERT_EQ(error, 0);
        const bool first = std::string(library) == "TALY15";
        EXPECT_EQ(defs.size(), first ? 5u : 2u);
        EXPECT_EQ(defs[1].width(), first ? 1 : 30);
    }
}

TEST_F(FieldLibraryTest, TheLastFormsSectionsRunToTheFileEndAndFormsWithoutSectionsLoadEmpty) {
    // APLAIN sorts first: its block is followed by INVTERM's, which runs to the file end.
    Build({{.name = "APLAIN", .fields = "A Text 1 1 - - - - - - - -\n"}, kInvterm});
    ASSERT_EQ(load("APLAIN"), 0);
    EXPECT_EQ(texts[1].help, "");
    EXPECT_EQ(texts[1].formula, "");
    ASSERT_EQ(load("INVTERM"), 0);
    EXPECT_EQ(texts[4].formula, fields::FieldReference(3) + "*2");
}

TEST_F(FieldLibraryTest, ABlockLargerThanTheReadBufferLoadsWhole) {
    // 1500 one-column fields with help texts: the records and the lines cross the file
    // reader's 64 KiB blocks.
    std::string fields, help = "help\n";
    for (int k = 1; k <= 1500; ++k) {
        const std::string name = "F" + std::to_string(k);
        // Eighty fields fill a row: field 80 is at row 1 column 80, field 81 at row 2 column 1 and
        // field 1500 at row 19 column 60.
        fields += name + " Text " + std::to_string(1 + (k - 1) / 80) + " " + std::to_string(1 + (k - 1) % 80) +
                  " - - - - - - - -\n";
        help += name + " = " + std::string(40, '.') + " help text number " + std::to_string(k) + "\n";
    }
    Build({{.name = "BIG", .top = 1, .left = 1, .bottom = 25, .right = 80, .texts = help.c_str(), .fields = fields.c_str()}});
    ASSERT_GT(Read("TALY15.QFL").size(), 96064u + 65536u);  // the lines alone cross a block
    ASSERT_EQ(load("BIG"), 0);
    ASSERT_EQ(defs.size(), 1501u);
    EXPECT_EQ(defs[1500].name(), "F1500   ");
    EXPECT_EQ(defs[1500].recordPos(), 1500);
    EXPECT_EQ(texts[1].help, std::string(40, '.') + " help text number 1");
    EXPECT_EQ(texts[1024].help, std::string(40, '.') + " help text number 1024");
    EXPECT_EQ(texts[1500].help, std::string(40, '.') + " help text number 1500");
}

TEST_F(FieldLibraryTest, AStackedFormContinuesTheRecord) {
    Build({kInvterm, {.name = "PAGE2", .fields = "B Text 1 1 - - - - - - - -\n"}});
    ASSERT_EQ(load("INVTERM"), 0);
    const int second = static_cast<int>(defs.size());
    // Room for the second header and its only field. The loader is given the index of that header,
    // here 5.
    defs.resize(defs.size() + 2);
    texts.resize(texts.size() + 2);
    int error = 99;
    LoadFormFields("TALY15", "PAGE2", second, defs, texts, error);
    ASSERT_EQ(error, 0);
    EXPECT_TRUE(defs[static_cast<size_t>(second)].isHeader());
    // INVTERM takes bytes 1 to 12, so the next field starts at 13, and the first header's length
    // grows to cover both forms.
    EXPECT_EQ(defs[static_cast<size_t>(second) + 1].recordPos(), 13);
    EXPECT_EQ(defs[0].recordLength(), 13);
    EXPECT_EQ(LastFieldIndex(defs), second + 1);
}

}  // namespace
}  // namespace forms
