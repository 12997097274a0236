/*
 * Feeds small form sources, written inline as text, through the form compiler and checks what
 * comes out. Parsing turns a source into a FormSource; compiling a list of those gives a screen
 * library, a field library and layout files, which the tests read back with the readers of forms
 * and console. One sample form, kOrder, serves the tests of correct output, so a change to it
 * shifts the offsets, indexes and lengths they expect. The fault tests instead build tiny broken
 * sources and look for the reported message, which may come from parsing or from compiling.
 */
#include "designer/compiler.h"

#include <gtest/gtest.h>

#include "console/layouts.h"
#include "forms/formfile.h"

namespace designer {
namespace {

// A form using every column of the source: a run of equal cells, byte 0 (␀), the run marker
// character 7 (•), a spare-byte column, an Indirect, help texts with trailing blanks and formulas.
constexpr const char* kOrder = R"(# order entry
form ORDER
effect 4
rows 43
window 2 3 6 14
record 28
layout

palette
A 1F  white on blue
B 4E  yellow on red
C 70  black on grey

screen
|╔════════╗  |AAAAAAAAAAAA
|║Qty ____  •|ABBBBBBBBBBC
|║Prc ____  ␀|ABBBBBBBBBBC
|║Tot ____   |ABBBBBBBBBBC
|║[OK]  Y/N  |ACCCCCCCCCCC
)"
                                 R"(
fields
# name  type      row  cols   len  dec  prot  extra    low  high   currency  choices  spare
MARK    Text      3    4      -    -    -1    -        -    -      -         -
QTY     Integer   3    8-11   -    -    -     -        0    999    -         -
PRICE   Money     4    8-11   -    2    -     -        -    -      "DM "     -
TOTAL   Indirect  5    8-11   -    2    1     Double   -    1e6    -         -        0102030400FF
DONE    Toggle    6    10     -    -    -     -        -    -      -         "Y/N"
NOTE    Notes     3    13-14  -    -    -     5        -    -      -         -
OK      Button    6    4-7    -    -    -     13       -    -      -         -
-       Text      2    6-9    4    -    -1    -        -    -      -         -

help
QTY = How many |
#8 = The unnamed field
TOTAL = Quantity "times" price

formulas
TOTAL = QTY*PRICE
)";

// Always reports under the name order.form, so it suits kOrder; tests that check the file name in
// a message call ParseFormSource themselves.
bool Parse(const std::string& text, FormSource& form, std::vector<Diagnostic>& diagnostics) {
    return ParseFormSource(text, "order.form", form, diagnostics);
}

// One diagnostic to a line, in the order they were reported, so that a failed assertion can print
// them all and the fault tests can search for one fragment among several.
std::string Messages(const std::vector<Diagnostic>& diagnostics) {
    std::string out;
    for (const auto& d : diagnostics) out += FormatDiagnostic(d) + "\n";
    return out;
}

TEST(FormSource, ReadsEveryColumn) {
    FormSource form;
    std::vector<Diagnostic> diagnostics;
    ASSERT_TRUE(Parse(kOrder, form, diagnostics)) << Messages(diagnostics);
    EXPECT_EQ(form.name, "ORDER");
    EXPECT_EQ(form.effect, 4);
    EXPECT_EQ(form.rows, 43);
    // Rows 2 to 6 and columns 3 to 14 make 5 x 12 = 60 cells, stored row by row. The last cell of
    // the second row is therefore 1 * 12 + 11 = 23, and that of the third row 35.
    ASSERT_EQ(form.image.cells.size(), 60u);
    EXPECT_EQ(form.image.cells[0], platform::MakeCell(201, 0x1F));
    EXPECT_EQ(form.image.cells[23], platform::MakeCell(7, 0x70));   // • is character 7
    EXPECT_EQ(form.image.cells[35], platform::MakeCell(0, 0x70));   // ␀ is byte 0
    ASSERT_EQ(form.fields.size(), 8u);
    const auto& qty = form.fields[1].def;
    // The source gives no length here; the type alone sets it to two bytes.
    EXPECT_EQ(qty.recordLen(), 2);
    EXPECT_EQ(qty.lowLimit(), 0);
    EXPECT_EQ(qty.highLimit(), 999);
    // Currency and choice texts are padded with blanks to eight characters.
    EXPECT_EQ(form.fields[2].def.currency(), "DM      ");
    // A dash in the low column stands for the type's default limit, not for zero.
    EXPECT_EQ(form.fields[2].def.lowLimit(), DefaultLowLimit(static_cast<int>(forms::FieldType::Money)));
    // An Indirect field names its real type in the extra column, and its record length follows
    // that type: 8 bytes for Double.
    const auto& total = form.fields[3].def;
    EXPECT_EQ(total.extra(), static_cast<int>(forms::FieldType::Double));
    EXPECT_EQ(total.recordLen(), 8);
    // The six spare bytes do not lie side by side in the definition: the first, 01, lands at byte
    // 20 and the last, FF, at byte 35.
    EXPECT_EQ(total.bytes[20], 1);
    EXPECT_EQ(total.bytes[35], 0xFF);
    EXPECT_EQ(form.fields[4].def.choiceChars(), "Y/N     ");
    EXPECT_EQ(form.fields[5].def.recordLen(), 4);
    EXPECT_EQ(form.fields[6].def.recordLen(), 0);
    // The bar that ends the help line in the source keeps the trailing blank and is not itself
    // part of the text.
    EXPECT_EQ(form.fields[1].help, "How many ");
    // A field without a name is addressed by its number counted from one, so #8 is index 7 here.
    EXPECT_EQ(form.fields[7].help, "The unnamed field");
    EXPECT_EQ(form.fields[3].formula, "QTY*PRICE");
}

TEST(Compiler, CompileDecompileCompileGivesTheSameBytes) {
    FormSource order, empty;
    std::vector<Diagnostic> diagnostics;
    ASSERT_TRUE(Parse(kOrder, order, diagnostics)) << Messages(diagnostics);
    // This form has no fields, and its palette follows the screen that uses it, so symbols can't
    // be required to be known when the screen lines are read.
    ASSERT_TRUE(ParseFormSource("form BLANK\nwindow 1 1 1 3\nscreen\n|abc|AAA\npalette\nA 07\n", "blank.form", empty,
                                diagnostics))
        << Messages(diagnostics);
    LibraryFiles first;
    ASSERT_TRUE(CompileLibrary({order, empty}, first, diagnostics)) << Messages(diagnostics);

    std::vector<FormSource> decompiled;
    ASSERT_TRUE(DecompileLibrary(first.screenLibrary, first.fieldLibrary, decompiled, diagnostics)) << Messages(diagnostics);
    ASSERT_EQ(decompiled.size(), 2u);
    // BLANK sorts before ORDER, so index 1 is ORDER although it was compiled first. Without the
    // flag the second compile would make no layout file and the last comparison would fail.
    decompiled[1].layout = true;  // the layout file lives beside the library, not in it

    // Through the text form too: what the decompiler writes must read back the same.
    std::vector<FormSource> reread;
    for (const auto& form : decompiled) {
        FormSource again;
        ASSERT_TRUE(ParseFormSource(WriteFormSource(form), form.name, again, diagnostics))
            << WriteFormSource(form) << Messages(diagnostics);
        reread.push_back(again);
    }
    LibraryFiles second;
    ASSERT_TRUE(CompileLibrary(reread, second, diagnostics)) << Messages(diagnostics);
    EXPECT_EQ(second.screenLibrary, first.screenLibrary);
    EXPECT_EQ(second.fieldLibrary, first.fieldLibrary);
    EXPECT_EQ(second.layouts, first.layouts);
}

TEST(Compiler, LibrariesHoldFormsInNameOrderAtTheirPositions) {
    FormSource order, empty;
    std::vector<Diagnostic> diagnostics;
    ASSERT_TRUE(Parse(kOrder, order, diagnostics));
    // The single cell holds character 7, which is also the run marker; written plainly it would be
    // taken for the start of a run.
    ASSERT_TRUE(ParseFormSource("form BLANK\nwindow 1 1 1 1\npalette\nA 07\nscreen\n|•|A\n", "b", empty, diagnostics));
    LibraryFiles files;
    ASSERT_TRUE(CompileLibrary({order, empty}, files, diagnostics));

    forms::MemorySource screens(files.screenLibrary);
    const auto entries = forms::ReadScreenDirectory(screens);
    ASSERT_EQ(entries.size(), 2u);
    // Screen entries pad the name with zero bytes, field entries with blanks. The explicit length
    // 8 keeps the comparison from stopping at the first zero.
    EXPECT_EQ(std::string(entries[0].formName.data(), 8), std::string("BLANK\0\0\0", 8));
    // The effect sits in the low byte and the row count in the high byte: 4 + 43 * 256 = 11012.
    EXPECT_EQ(entries[1].optionWord(), 4 | (43 << 8));
    // A lone character 7 must travel as a run.
    EXPECT_EQ(screens.read(entries[0].blockOffset(), entries[0].screenBytes), std::string("\1\1\1\1\7\0\7\7", 8));

    forms::MemorySource fields(files.fieldLibrary);
    const auto directory = forms::ReadFieldDirectory(fields);
    ASSERT_EQ(directory.size(), 2u);
    // Positions count from one, so the 24 bytes of directory put the first block at 25.
    EXPECT_EQ(directory[0].blockPos, 25);  // right after the two 12-byte entries
    EXPECT_EQ(std::string(directory[1].name.data(), 8), "ORDER   ");
    forms::FieldBlock block;
    ASSERT_EQ(forms::FindFieldBlock(fields, forms::FieldKey("ORDER"), block), 0);
    const forms::FormBlock data = forms::ReadFormBlock(fields, block);
    // Element 0 describes the form as a whole and carries its record length; the eight fields
    // follow. QTY, field index 1, is thus element 2, while help and formulas keep the plain field
    // index.
    ASSERT_EQ(data.elements.size(), 9u);
    // Record positions count from one too: the one-byte MARK takes position 1 and QTY starts at 2.
    EXPECT_EQ(data.elements[2].recordPos(), 2);
    EXPECT_EQ(data.elements[0].recordLength(), 28);
    EXPECT_EQ(data.help[1], "How many ");
    EXPECT_EQ(data.formulas[3], "QTY*PRICE");
}

TEST(Compiler, LayoutFileListsTheFieldsAfterTheDeletionMark) {
    FormSource order;
    std::vector<Diagnostic> diagnostics;
    ASSERT_TRUE(Parse(kOrder, order, diagnostics));
    LibraryFiles files;
    ASSERT_TRUE(CompileLibrary({order}, files, diagnostics));
    ASSERT_EQ(files.layouts.size(), 1u);
    EXPECT_EQ(files.layouts[0].first, "ORDER.AFF");
    const console::Layout layout = console::ParseLayout(files.layouts[0].second);
    // The length still counts the deletion mark, though the mark is not listed as a field: 1 byte
    // for it and 27 for the other seven, of which the button adds none.
    EXPECT_EQ(layout.recordLength, 28);
    ASSERT_EQ(layout.fields.size(), 7u);
    EXPECT_EQ(layout.fields[0].name, "QTY     ");
    EXPECT_EQ(layout.fields[0].type, 3);
    EXPECT_EQ(layout.fields[0].length, 2);
    EXPECT_EQ(layout.fields[2].type, 11);
    EXPECT_EQ(layout.fields[2].length, 8);
    EXPECT_EQ(layout.fields[6].name, "        ");
}

// Each fault is reported with the file and the line it is on.
TEST(Compiler, ReportsWhatWouldBreakTheLibrary) {
    const std::string head = "form BAD\nwindow 2 2 4 11\npalette\nA 07\nscreen\n|          |AAAAAAAAAA\n"
                             "|          |AAAAAAAAAA\n|          |AAAAAAAAAA\nfields\n";
    struct Case {
        std::string tail;
        std::string message;  // as reported, after "bad.form:"
    };
    // A bad formula is reported at the line of its field (10), not at its own line (12), whereas a
    // help text for an unknown field is reported where it stands.
    const Case cases[] = {
        {"A Texty 3 3 - - - - - - - -\n", "10: unknown type \"Texty\""},
        {"A Text 3 9-12 - - - - - - - -\n", "10: the field lies outside the window"},
        {"A Notes 3 3-9 - - - 5 - - - -\n", "10: the field lies outside the window"},
        {"A Text 3 3 - - - - - - - -\nA Text 4 3 - - - - - - - -\n", "11: a second field named A"},
        {"A Integer 3 3 - - - - - - - -\nformulas\nA = B+1\n", "10: the formula of A names no field"},
        {"A Integer 3 3 3 - - - - - - -\n", "10: a field of type Integer takes 2 bytes, not 3"},
        {"A Phone 3 3 8 - - - - - - -\n", "10: a field of type Phone takes at least 10 bytes, not 8"},
        {"A Text 3 3-5 2 - - - - - - -\n", "10: a text field stores as many bytes as it shows (3)"},
        {"A Text 3 3 - - - - - - - -\nhelp\nB = no such field\n", "12: no field \"B\""},
    };
    for (const Case& c : cases) {
        FormSource form;
        std::vector<Diagnostic> diagnostics;
        LibraryFiles files;
        const bool parsed = ParseFormSource(head + c.tail, "bad.form", form, diagnostics);
        // Some faults stop the parse and others only the compile, so it is enough that one of the
        // two fails; compiling is tried only after a clean parse.
        EXPECT_FALSE(parsed && CompileLibrary({form}, files, diagnostics)) << c.tail;
        EXPECT_NE(Messages(diagnostics).find("bad.form:" + c.message), std::string::npos)
            << c.tail << "gave:\n" << Messages(diagnostics);
    }
}

TEST(Compiler, ReportsFormLevelFaults) {
    struct Case {
        std::string source;
        std::string message;
    };
    const Case cases[] = {
        {"form X\nrecord 5\nwindow 1 1 1 1\npalette\nA 07\nscreen\n|a|A\nfields\nA Text 1 1 - - - - - - - -\n",
         "x.form:1: the fields make a record of 1 bytes, not the declared 5"},
        {"form X\nwindow 1 1 1 2\npalette\nA 07\nscreen\n|a|A\n", "x.form:6: a screen line is |, 2 characters"},
        {"form X\nwindow 1 1 1 1\npalette\nA 07\nscreen\n|a|B\n", "x.form:6: column 1: symbol not in the palette"},
        {"form X\nlayout\nwindow 1 1 1 2\npalette\nA 07\nscreen\n|ab|AA\nfields\nA Text 1 1-2 - - - - - - - -\n",
         "x.form:1: a layout needs field 1 as the one-byte deletion mark"},
        {"form x\nwindow 1 1 1 1\npalette\nA 07\nscreen\n|a|A\n", "x.form:1: a form name is written in capitals"},
        {"form ../X\nwindow 1 1 1 1\npalette\nA 07\nscreen\n|a|A\n", "x.form:1: a form name cannot hold"},
        {"form X\nwindow 1 1 60 1\n", "x.form:2: window must be"},
    };
    for (const Case& c : cases) {
        FormSource form;
        std::vector<Diagnostic> diagnostics;
        LibraryFiles files;
        // The compile result is left unused, since the expected message alone decides each case.
        if (ParseFormSource(c.source, "x.form", form, diagnostics)) CompileLibrary({form}, files, diagnostics);
        EXPECT_NE(Messages(diagnostics).find(c.message), std::string::npos) << Messages(diagnostics);
    }
}

// Each source parses cleanly on its own; the clash shows only when both reach one compile.
TEST(Compiler, TwoSourcesOfOneFormAreRefused) {
    FormSource a, b;
    std::vector<Diagnostic> diagnostics;
    const std::string text = "form SAME\nwindow 1 1 1 1\npalette\nA 07\nscreen\n|a|A\n";
    ASSERT_TRUE(ParseFormSource(text, "a.form", a, diagnostics));
    ASSERT_TRUE(ParseFormSource(text, "b.form", b, diagnostics));
    LibraryFiles files;
    EXPECT_FALSE(CompileLibrary({a, b}, files, diagnostics));
    EXPECT_NE(Messages(diagnostics).find("form SAME is also in"), std::string::npos);
}

TEST(Compiler, NoFormsMakeAnEmptyButValidLibrary) {
    LibraryFiles files;
    std::vector<Diagnostic> diagnostics;
    ASSERT_TRUE(CompileLibrary({}, files, diagnostics));
    forms::MemorySource screens(files.screenLibrary);
    // Even without forms the screen library must hold enough to be recognised as one, while the
    // field library is zero bytes long.
    EXPECT_TRUE(forms::IsScreenLibrary(screens));
    EXPECT_TRUE(forms::ReadScreenDirectory(screens).empty());
    EXPECT_TRUE(files.fieldLibrary.empty());
}

}  // namespace
}  // namespace designer
