/*
 * Checks the readers of screen and field libraries on libraries that small builders put together
 * in strings, so no file on disk is needed. MemorySource hands such a string to the lookups and
 * readers. A lookup answers 0 when it found the key and 1 when the key is absent; FindScreenEntry
 * also answers -1 for what is no screen library. FindFieldBlock has to succeed first, since it
 * fills the place from which ReadFieldCount and ReadFormBlock then read.
 */
#include "forms/formfile.h"

#include <gtest/gtest.h>

#include <random>

namespace forms {
namespace {

using platform::MakeCell;

// Takes numbers because the blocks hold zero bytes, at which a string made from a plain literal
// would end.
std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out += static_cast<char>(v);
    return out;
}

TEST(ScreenBlock, DecodesPairsAndRuns) {
    struct Case {
        std::string block;
        std::vector<platform::Cell> cells;
    };
    // The first four bytes are top, left, bottom and right, both ends included. Pairs of character
    // and attribute follow; a 7 opens a run of count, character and attribute, the count being one
    // less than the cells: 7, 3, 32, 7 gives four blanks.
    const Case cases[] = {
        {Bytes({1, 1, 1, 1, 7, 0, 65, 31}), {MakeCell('A', 31)}},
        {Bytes({1, 1, 1, 4, 7, 3, 32, 7}), std::vector<platform::Cell>(4, MakeCell(' ', 7))},
        // A run goes on from one row into the next, and stops at the window's last cell.
        {Bytes({1, 1, 2, 2, 'a', 1, 7, 9, 'b', 2}), {MakeCell('a', 1), MakeCell('b', 2), MakeCell('b', 2), MakeCell('b', 2)}},
        // A cut run and a lone byte at the end are not cells.
        {Bytes({1, 1, 1, 5, 'a', 1, 7, 2, 'b'}), {MakeCell('a', 1)}},
        {Bytes({1, 1, 1, 5, 'a', 1, 'b'}), {MakeCell('a', 1)}},
    };
    for (const Case& c : cases) EXPECT_EQ(DecodeScreenBlock(c.block).cells, c.cells);
    EXPECT_EQ(DecodeScreenBlock(Bytes({3, 4})).cells.size(), 0u);
    EXPECT_EQ(DecodeScreenBlock(Bytes({5, 9, 4, 8, 'x', 1})).cells.size(), 0u);  // bottom above top
}

TEST(ScreenBlock, EncodingDecodesToTheSameCells) {
    std::minstd_rand random(5);
    ScreenImage image;
    image.window = {2, 3, 9, 60};
    const size_t total = static_cast<size_t>(image.window.width() * image.window.height());
    while (image.cells.size() < total) {
        // Few distinct cells in runs of every length, character 7 among them.
        const auto character = static_cast<uint8_t>(random() % 3 == 0 ? 7 : 'a' + random() % 2);
        // A cell of character 7 cannot be stored as a plain pair, since the decoder would take it
        // for the start of a run.
        const auto cell = MakeCell(character, static_cast<uint8_t>(random() % 2));
        // A run can reach 300 cells, more than the 256 that one count byte can express. The second
        // condition stops at 464 cells, 58 columns by 8 rows, so that the image fills its window
        // exactly.
        for (size_t run = random() % 300 + 1; run > 0 && image.cells.size() < total; --run) image.cells.push_back(cell);
    }
    const ScreenImage back = DecodeScreenBlock(EncodeScreenBlock(image));
    EXPECT_EQ(back.window.top, 2);
    EXPECT_EQ(back.window.right, 60);
    EXPECT_EQ(back.cells, image.cells);
}

// F forms, the mark, then entries of 14 bytes from position 21.
std::string ScreenLibrary(int formCount, int mark, const std::vector<std::string>& names) {
    std::string file(7, '\0');
    AppendInt16(file, formCount);
    AppendInt16(file, mark);
    file.resize(21, '\0');
    for (size_t i = 0; i < names.size(); ++i) {
        // Starts of 100, 101, 102 let a test tell which of two entries with the same name was
        // found.
        AppendInt16(file, 100 + static_cast<int>(i));
        AppendInt16(file, 8);
        file += Bytes({static_cast<int>(i), 25});
        std::string name = names[i];
        name.resize(8, '\0');
        file += name;
    }
    return file;
}

TEST(ScreenDirectory, FindsTheFirstEqualKeyAndRefusesForeignFiles) {
    ScreenEntry entry;
    {
        const std::string file = ScreenLibrary(3, 26, {"OPENING", "INVTERM", "INVTERM"});
        MemorySource library(file);
        // The key is trimmed and put in upper case, and then fits entries 1 and 2 alike; start 101
        // shows that entry 1 was taken.
        ASSERT_EQ(FindScreenEntry(library, ScreenKey("  invterm "), entry), 0);
        EXPECT_EQ(entry.screenStart, 101);
        EXPECT_EQ(entry.optionWord(), 1 | (25 << 8));
        EXPECT_EQ(FindScreenEntry(library, ScreenKey("INVTER"), entry), 1);
    }
    {
        const std::string file = ScreenLibrary(1, 25, {"INVTERM"});
        MemorySource library(file);
        EXPECT_EQ(FindScreenEntry(library, ScreenKey("INVTERM"), entry), -1);
    }
    {
        // Ten bytes end in the middle of the mark, which takes offsets 9 and 10.
        const std::string file(10, '\0');
        MemorySource tooShort(file);
        EXPECT_EQ(FindScreenEntry(tooShort, ScreenKey("X"), entry), -1);
    }
    {
        // A count far beyond the file: the entries that are there are searched, no more.
        const std::string file = ScreenLibrary(32767, 26, {"A", "B"});
        MemorySource library(file);
        EXPECT_EQ(FindScreenEntry(library, ScreenKey("B"), entry), 0);
        EXPECT_EQ(FindScreenEntry(library, ScreenKey("C"), entry), 1);
        EXPECT_EQ(ReadScreenDirectory(library).size(), 2u);
    }
}

TEST(ScreenKey, CutsToEightAndPadsWithNul) {
    const auto key = ScreenKey("statuschange");
    EXPECT_EQ(std::string(key.data(), 8), "STATUSCH");
    EXPECT_EQ(std::string(ScreenKey(" ab ").data(), 8), std::string("AB\0\0\0\0\0\0", 8));
    // Field keys keep the caller's case and are padded with blanks, so a screen key does not serve
    // in their place.
    EXPECT_EQ(std::string(FieldKey("statuschange").data(), 8), "statusch");
    EXPECT_EQ(std::string(FieldKey("Ab").data(), 8), "Ab      ");
}

TEST(TextLine, ReadsAsLineInputOverA194ByteBuffer) {
    struct Case {
        std::string file;
        bool ok;
        std::string line;
        int64_t next;
    };
    // One less than the buffer; with its CR LF the next line starts at 195.
    const std::string longest(193, 'x');
    const Case cases[] = {
        {"abc\r\nrest", true, "abc", 5},
        {"\r\n", true, "", 2},
        {longest + "\r\n", true, longest, 195},
        {longest + "y", false, "", 0},            // 194 bytes and no line end
        {longest + "y\r\n", false, "", 0},
        {"tail", true, "tail", 4},                // the file ends without a line end
        {"ab\x1A\r\n", true, "ab", 5},            // the end-of-file mark is dropped
        {"", false, "", 0},
    };
    for (const Case& c : cases) {
        MemorySource source(c.file);
        int64_t position = 0;
        std::string line;
        EXPECT_EQ(ReadTextLine(source, position, line), c.ok) << c.file.size();
        // For a refused line the empty text and the 0 in the table are fillers, not results to
        // rely on.
        if (!c.ok) continue;
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(position, c.next);
    }
}

// A field library of blocks, each N, then N 64-byte records, then the given sections.
std::string FieldLibrary(const std::vector<std::pair<std::string, std::string>>& forms) {
    std::string directory, blocks;
    for (const auto& [name, block] : forms) {
        std::string padded = name;
        padded.resize(8, ' ');
        directory += padded;
        // Starts count from 1 and allow for the whole directory, 12 bytes an entry. With three
        // forms the first is 36 + 0 + 1 = 37, and a first block of 192 bytes puts the second at
        // 229.
        AppendInt32(directory, static_cast<int32_t>(12 * forms.size() + blocks.size() + 1));
        blocks += block;
    }
    return directory + blocks;
}

std::string Block(int fieldCount, const std::string& sections) {
    std::string block;
    AppendInt16(block, fieldCount);
    // Record 0 is the header, with the count in its first two bytes. For two fields the block has
    // 192 bytes before its sections, and the type bytes lie at 74 and 138.
    block.resize(64 * static_cast<size_t>(fieldCount + 1), '\0');
    for (int k = 1; k <= fieldCount; ++k) block[64 * static_cast<size_t>(k) + 10] = 1;  // Text
    return block + sections;
}

TEST(FormBlock, SectionsEndAtTheNextBlockOrTheFileEnd) {
    const std::string library = FieldLibrary({
        {"PLAIN", Block(2, "")},  // no text sections: the next block's first byte is no marker
        {"MIDDLE", Block(2, "Hone\r\ntwo\r\nFA+1\r\n\r\n")},
        {"LAST", Block(1, "Hhelp\r\nXformula\r\n")},
    });
    MemorySource source(library);
    FieldBlock block;
    ASSERT_EQ(FindFieldBlock(source, FieldKey("PLAIN"), block), 0);
    FormBlock form = ReadFormBlock(source, block);
    // The header is element 0, so two fields make three elements, while help and formulas hold one
    // string per field from index 0.
    EXPECT_EQ(form.elements.size(), 3u);
    EXPECT_EQ(form.help, (std::vector<std::string>{"", ""}));
    EXPECT_EQ(form.formulas, (std::vector<std::string>{"", ""}));

    ASSERT_EQ(FindFieldBlock(source, FieldKey("MIDDLE"), block), 0);
    form = ReadFormBlock(source, block);
    // A marker stands once, before its section's first line; the lines then go to the fields in
    // order, so the empty last one is the second field's formula.
    EXPECT_EQ(form.help, (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(form.formulas, (std::vector<std::string>{"A+1", ""}));

    ASSERT_EQ(FindFieldBlock(source, FieldKey("LAST"), block), 0);
    EXPECT_EQ(block.end, static_cast<int64_t>(library.size()));
    form = ReadFormBlock(source, block);
    EXPECT_EQ(form.help, std::vector<std::string>{"help"});
    EXPECT_EQ(form.formulas, std::vector<std::string>{"formula"});  // any marker but H is formulas

    EXPECT_EQ(FindFieldBlock(source, FieldKey("plain"), block), 1);
}

TEST(FormBlock, ALineWithoutEndStopsTheSectionsAndKeepsWhatWasRead) {
    // 200 characters are more than ReadTextLine takes. Reading does not resume at "third", and
    // fields without a line keep an empty string.
    const std::string library = FieldLibrary({{"F", Block(3, "Hfirst\r\n" + std::string(200, 'z') + "\r\nthird\r\n")}});
    MemorySource source(library);
    FieldBlock block;
    ASSERT_EQ(FindFieldBlock(source, FieldKey("F"), block), 0);
    const FormBlock form = ReadFormBlock(source, block);
    EXPECT_EQ(form.help, (std::vector<std::string>{"first", "", ""}));
}

TEST(FormBlock, HostileNumbersGiveAPartialTable) {
    {
        // 32767 fields announced, two present.
        std::string block;
        AppendInt16(block, 32767);
        // These 202 bytes are the header, two whole records and ten bytes of a third, which counts
        // as an element too, hence four. The help texts follow the announced count instead, so an
        // index into them can lie beyond the elements.
        block.resize(64 * 3 + 10, '\x01');
        const std::string file = FieldLibrary({{"BIG", block}});
        MemorySource source(file);
        FieldBlock place;
        ASSERT_EQ(FindFieldBlock(source, FieldKey("BIG"), place), 0);
        const FormBlock form = ReadFormBlock(source, place);
        EXPECT_EQ(form.fieldCount, 32767);
        EXPECT_EQ(form.elements.size(), 4u);
        EXPECT_EQ(form.help.size(), 32767u);
    }
    {
        // A negative count is no fields; a first entry pointing far beyond the file is one entry.
        std::string file = "NEG     ";
        // The lookup still answers 0 because the name fits; the start lies outside the 76 bytes,
        // so there is no count to read and the form has no fields.
        AppendInt32(file, 0x7FFFFFF0);
        file += Block(0, "");
        MemorySource source(file);
        FieldBlock place;
        ASSERT_EQ(FindFieldBlock(source, FieldKey("NEG"), place), 0);
        EXPECT_EQ(ReadFieldCount(source, place), 0);
        EXPECT_TRUE(ReadFormBlock(source, place).elements.empty());
    }
    {
        std::string file = "NEG     ";
        // 13 is the byte right after the single entry, so here the -5 is really read, and taken as
        // 0.
        AppendInt32(file, 13);
        AppendInt16(file, -5);
        MemorySource source(file);
        FieldBlock place;
        ASSERT_EQ(FindFieldBlock(source, FieldKey("NEG"), place), 0);
        EXPECT_EQ(ReadFieldCount(source, place), 0);
        EXPECT_EQ(ReadFormBlock(source, place).fieldCount, 0);
    }
}

}  // namespace
}  // namespace forms
