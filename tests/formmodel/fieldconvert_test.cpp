/*
 * Checks the conversion between the text of a form field and the bytes it occupies in a record, in
 * both directions. The tests build a table of field definitions and a matching table of texts,
 * through which the shared record buffer is also reached. StoreField turns one field's text into
 * bytes and rewrites the text as it is displayed, and LoadFieldsFromRecord makes text from the
 * bytes again. Record positions must be set before either call, and the buffer must already have
 * its full size, because storing does not enlarge it. A closing test drives the same path with
 * pseudo-random keys.
 */
#include "formmodel/fieldconvert.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include <gtest/gtest.h>

#include "console/dates.h"
#include "platform/headless.h"

namespace forms {
namespace {

// Each pass reads up to two hex digits after optional blanks, and %n gives the distance to
// advance. The loop ends when sscanf no longer converts a value, which includes the end of the
// text. "0C 00" gives the two bytes 0x0C and 0x00; a std::string is returned so that zero bytes
// count towards the length.
std::string Hex(const char* text) {
    std::string bytes;
    unsigned value = 0;
    int consumed = 0;
    while (std::sscanf(text, " %2x%n", &value, &consumed) == 1) {
        bytes += static_cast<char>(value);
        text += consumed;
    }
    return bytes;
}

// Comparing bytes in this form keeps failure messages readable when they hold zeros or control
// codes. The loop variable is unsigned because a negative char would be sign-extended and print as
// more than two digits; the buffer has just enough room for two digits, the blank and the
// terminator.
std::string ToHex(const std::string& bytes) {
    std::string out;
    char buffer[4];
    for (unsigned char c : bytes) {
        std::snprintf(buffer, sizeof buffer, "%02X ", c);
        out += buffer;
    }
    return out;
}

// Columns are inclusive, hence the - 1: a width of 6 starting at column 10 ends at column 15.
FieldDef MakeField(int type, int width, int recordLen, int decimals = -1, int extra = 0) {
    FieldDef def;
    def.setFieldType(type);
    def.setRow(3);
    def.setLeftCol(10);
    def.setRightCol(10 + width - 1);
    def.setRecordLen(recordLen);
    def.setDecimals(decimals);
    def.setExtra(extra);
    // Limits this wide keep the range check out of the way, so a test that is about limits sets
    // its own afterwards.
    def.setLowLimit(-1e308);
    def.setHighLimit(1e308);
    return def;
}

// A form whose field under test (index 2) sits between two text fields, in a record buffer
// filled with "x", so that a write outside its bytes shows.
struct Form {
    FieldDefTable defs;
    FieldTextTable texts;

    // The field under test follows a neighbour of 3 bytes, so it starts at position 4, which is
    // offset 3 in the buffer. With a 2-byte field the record is 3 + 2 + 2 = 7 bytes long. The
    // length is known only after ComputeRecordPositions has run, and the text table must have its
    // rows before the buffer is reached through it.
    explicit Form(const FieldDef& field) {
        FormHeader header;
        header.setFieldCount(3);
        defs = {header, MakeField(1, 3, 3), field, MakeField(1, 2, 2)};
        ComputeRecordPositions(defs, 0);
        texts.resize(defs.size());
        RecordBuffer(texts) = std::string(defs[0].recordLength(), 'x');
    }
    std::string& buffer() { return RecordBuffer(texts); }
    std::string& value() { return texts[2].value; }
    std::string stored() { return buffer().substr(3, defs[2].recordLen()); }
    // Joins the 3 bytes before the field to the 2 bytes after it, so an undisturbed record gives
    // "xxxxx" whatever the field's length.
    std::string around() { return buffer().substr(0, 3) + buffer().substr(3 + defs[2].recordLen()); }
    int store() {
        // Starts from a filler value so that a result StoreField left unset would show up in the
        // comparison.
        int error = 99;
        StoreField(2, texts, defs, error);
        return error;
    }
    std::string reload() {
        // Emptied first, so that the text returned can come only from the record bytes and not
        // from the preceding store.
        value().clear();
        LoadFieldsFromRecord(2, 2, texts, defs);
        return value();
    }
};

TEST(FieldRoundTripTest, EveryStoredTypeToBytesAndBack) {
    // Here shown is the field's text after storing and reloaded is its text after reading the
    // record back. They differ where the bytes are padded: "abc" in a 5-byte text field stays
    // "abc" after the store but returns as "abc  ".
    struct Case {
        const char* what;
        int type, extra, decimals, width, recordLen;
        std::string typed, bytes, shown, reloaded;
    };
    const std::string b6(6, ' '), b10(10, ' '), b11(11, ' '), b12(12, ' ');
    // Numbers are stored low byte first, and one number per type is reserved for blank: 01 80 is
    // -32767 for Integer and dates, 01 00 00 80 is -2147483647 for Long. That is why a typed 0 and
    // an empty Integer field stay distinct. Dates are day numbers with 01-01-1980 as 1, so
    // 03-07-1993 is 4815, or CF 12. The calendar counts 02-29-1900 as a day: 01-01-1900 is -29219
    // and 59 days later comes -29160, or 18 8E.
    const Case cases[] = {
        {"Integer", 3, 0, -1, 6, 2, "12", Hex("0C 00"), "    12", "    12"},
        {"Integer zero is no blank", 3, 0, -1, 6, 2, "0", Hex("00 00"), "     0", "     0"},
        {"Integer blank", 3, 0, -1, 6, 2, "      ", Hex("01 80"), b6, b6},
        {"Integer lowest", 3, 0, -1, 6, 2, "-32768", Hex("00 80"), "-32768", "-32768"},
        {"Integer highest", 3, 0, -1, 6, 2, "32767", Hex("FF 7F"), " 32767", " 32767"},
        {"Integer rounds half away", 3, 0, -1, 6, 2, "-2.5", Hex("FD FF"), "    -3", "    -3"},
        {"Integer shows what it holds", 3, 0, 2, 8, 2, "7.25", Hex("07 00"), "    7.00", "    7.00"},
        {"Long", 18, 0, 0, 14, 4, "-2,147,483,648", Hex("00 00 00 80"), "-2,147,483,648", "-2,147,483,648"},
        {"Long highest", 18, 0, -1, 11, 4, "2147483647", Hex("FF FF FF 7F"), " 2147483647", " 2147483647"},
        {"Long blank", 18, 0, -1, 11, 4, "", Hex("01 00 00 80"), b11, b11},
        {"Single", 4, 0, -1, 6, 4, "1.5", Hex("00 00 C0 3F"), "   1.5", "   1.5"},
        {"Single keeps its digits", 4, 0, -1, 6, 4, "0.1", Hex("CD CC CC 3D"), "   0.1", "   0.1"},
        {"Single shows the float", 4, 0, -1, 10, 4, "16777217", Hex("00 00 80 4B"), "  16777216", "  16777216"},
        {"Single blank", 4, 0, -1, 6, 4, std::string("\0\0", 2), Hex("FD FF 7F FF"), b6, b6},
        {"Double", 5, 0, 2, 10, 8, "1234.5", Hex("00 00 00 00 00 4A 93 40"), "  1,234.50", "  1,234.50"},
        {"Double free", 5, 0, -1, 10, 8, "-0.1", Hex("9A 99 99 99 99 99 B9 BF"), "      -0.1", "      -0.1"},
        {"Double blank", 5, 0, 2, 10, 8, b10, Hex("E2 FF FF FF FF FF EF FF"), b10, b10},
        {"Money with $ and ,", 10, 0, 2, 12, 8, "$1,234.5", Hex("00 00 00 00 00 4A 93 40"), "   $1,234.50",
         "   $1,234.50"},
        {"Money blank", 10, 0, 2, 12, 8, "", Hex("E2 FF FF FF FF FF EF FF"), b12, b12},
        {"Indirect money", 11, 10, 2, 12, 8, "5", Hex("00 00 00 00 00 00 14 40"), "       $5.00", "       $5.00"},
        {"Date normalised", 6, 0, 0, 10, 2, "3 -7 -93  ", Hex("CF 12"), "03-07-1993", "03-07-1993"},
        {"Date blank", 6, 0, 0, 10, 2, "  -  -    ", Hex("01 80"), "  -  -19  ", "  -  -19  "},
        {"Date blank with a century", 6, 0, 0, 10, 2, "  -  -20  ", Hex("01 80"), "  -  -19  ", "  -  -19  "},
        {"Date first day", 6, 0, 0, 10, 2, "01-01-1980", Hex("01 00"), "01-01-1980", "01-01-1980"},
        {"Date earliest", 6, 0, 0, 10, 2, "01-01-1900", Hex("DD 8D"), "01-01-1900", "01-01-1900"},
        {"Date latest", 6, 0, 0, 10, 2, "11-17-2065", Hex("88 7A"), "11-17-2065", "11-17-2065"},
        {"Date leap day 1900", 6, 0, 0, 10, 2, "02-29-1900", Hex("18 8E"), "02-29-1900", "02-29-1900"},
        {"DateDMY", 19, 0, 0, 10, 2, "7 -3 -93  ", Hex("CF 12"), "07-03-1993", "07-03-1993"},
        {"Indirect date", 11, 19, 0, 10, 2, "07-03-1993", Hex("CF 12"), "07-03-1993", "07-03-1993"},
        {"Phone", 7, 0, 0, 14, 10, "(555) 123-4567", "5551234567", "(555) 123-4567", "(555) 123-4567"},
        {"Phone partly typed", 7, 0, 0, 14, 10, "(555)", "555       ", "(555)", "(555)    -    "},
        {"SocialSecurity", 8, 0, 0, 11, 9, "123-45-6789", "123456789", "123-45-6789", "123-45-6789"},
        {"Zip", 9, 0, 0, 10, 9, "12345-6789", "123456789", "12345-6789", "12345-6789"},
        {"Zip short", 9, 0, 0, 10, 9, "12345-    ", "12345    ", "12345-    ", "12345-    "},
        {"Text", 1, 0, 0, 5, 5, "abc", "abc  ", "abc", "abc  "},
        {"Text emptied", 1, 0, 0, 5, 5, "", "     ", "", "     "},
        {"UpperText", 2, 0, 0, 12, 12, "mixed Case \x84", "MIXED CASE \x84", "MIXED CASE \x84",
         "MIXED CASE \x84"},
        {"Capitalised", 23, 0, 0, 18, 18, "john o'neil  smith", "John O'neil  Smith", "John O'neil  Smith",
         "John O'neil  Smith"},
        {"Toggle", 14, 0, 0, 1, 1, "Y", "Y", "Y", "Y"},
        {"NumericText", 16, 0, 0, 4, 4, "0042", "0042", "0042", "0042"},
        {"Choice", 22, 0, 0, 8, 8, "Second", "Second  ", "Second", "Second  "},
        {"Unknown code as text", 13, 0, 0, 3, 3, "abc", "abc", "abc", "abc"},
        {"Indirect to nothing as text", 11, 11, 0, 3, 3, "a1", "a1 ", "a1", "a1 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form form(MakeField(c.type, c.width, c.recordLen, c.decimals, c.extra));
        form.value() = c.typed;
        EXPECT_EQ(form.store(), kStored);
        EXPECT_EQ(ToHex(form.stored()), ToHex(c.bytes));
        EXPECT_EQ(form.around(), "xxxxx");
        // The store has replaced the typed text with the display form: "12" becomes "    12" in a
        // 6-column Integer field, and 7.25 with two decimals becomes "    7.00" because the
        // Integer holds only 7.
        EXPECT_EQ(form.value(), c.shown);
        EXPECT_EQ(form.reload(), c.reloaded);
        EXPECT_EQ(form.store(), kStored) << "the reloaded text stores again";
        // The display form must be readable as input too: "   $1,234.50" has to give the same
        // eight bytes as the "$1,234.5" first typed. Without this, merely opening and saving a
        // form could alter a record.
        EXPECT_EQ(ToHex(form.stored()), ToHex(c.bytes));
    }
}

// A numeric or date field of the usual size for its type.
FieldDef TypicalField(int type) {
    // Types 5 and 10 take the default of 8 bytes. Dates get exactly 10 columns, the length of a
    // full date text such as 01-01-1980.
    switch (static_cast<FieldType>(type)) {
        case FieldType::Integer: return MakeField(type, 12, 2);
        case FieldType::Single: case FieldType::Long: return MakeField(type, 12, 4);
        case FieldType::Date: case FieldType::DateDMY: return MakeField(type, 10, 2);
        default: return MakeField(type, 12, 8);
    }
}

// A refusal must leave the whole buffer as it was, neighbours included, so the complete buffer is
// compared and not just the field's own bytes.
TEST(StoreFieldTest, RefusedValuesLeaveTheRecordAlone) {
    // For the date types low and high are day numbers: 1 is 01-01-1980 and 7305 is 12-31-1999, so
    // 01-01-2000 is 7306 and falls outside.
    struct Case { const char* what; int type; double low, high; std::string typed; int error; };
    const double wide = 1e308;
    // The limits are compared before rounding, so 100.4 is refused under a limit of 100 although
    // it would round to 100. They also come before the calendar check: 02-30-1993 reports
    // kOutOfRange under limits 1 to 2 but kInvalidDate under wide ones. A typed -32767 is refused
    // because it would read back as blank. In the row with -2 * wide the product overflows to
    // minus infinity, so the low limit cannot be what refuses the Double blank value.
    const Case cases[] = {
        {"below the low limit", 3, 1, 100, "0", kOutOfRange},
        {"above the high limit", 3, 1, 100, "101", kOutOfRange},
        {"limit checked on the typed value", 3, 1, 100, "100.4", kOutOfRange},
        {"on the limit", 3, 1, 100, "100", kStored},
        {"not a number", 5, -wide, wide, "12-3", kOutOfRange},
        {"beyond a double", 10, -wide, wide, "1E400", kOutOfRange},
        {"too large for Integer", 3, -wide, wide, "40000", kOutOfRange},
        {"too small for Integer", 3, -wide, wide, "-32769", kOutOfRange},
        {"Integer blank value typed", 3, -wide, wide, "-32767", kOutOfRange},
        {"too large for Long", 18, -wide, wide, "2147483648", kOutOfRange},
        {"Long blank value typed", 18, -wide, wide, "-2147483647", kOutOfRange},
        {"too large for Single", 4, -wide, wide, "1E39", kOutOfRange},
        {"Single blank value typed", 4, -wide, wide, "-3.4028231E+38", kOutOfRange},
        {"Double blank value typed", 5, -2 * wide, wide, "-1.79769313486231E+308", kOutOfRange},
        {"overflowed text", 10, -wide, wide, "%,567.89", kOutOfRange},
        {"date past the high limit", 6, 1, 7305, "01-01-2000", kOutOfRange},
        {"date before the low limit", 6, 1, 7305, "12-31-1979", kOutOfRange},
        {"date inside the limits", 6, 1, 7305, "12-31-1999", kStored},
        {"date that does not exist", 6, -32766, 32767, "02-30-1993", kInvalidDate},
        {"unreadable date", 6, -32766, 32767, "13-01-1990", kInvalidDate},
        {"three-digit year", 6, -32766, 32767, "01-02-9   ", kInvalidDate},
        {"date with a century only", 6, -32766, 32767, "01-02-20  ", kInvalidDate},
        {"day-first date that does not exist", 19, -32766, 32767, "30-02-1993", kInvalidDate},
        {"nonexistent date outside the limits", 6, 1, 2, "02-30-1993", kOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FieldDef def = TypicalField(c.type);
        def.setLowLimit(c.low);
        def.setHighLimit(c.high);
        // Form copies the definition into its table, so the limits have to be set before this
        // point.
        Form form(def);
        const std::string before = form.buffer();
        form.value() = c.typed;
        EXPECT_EQ(form.store(), c.error);
        if (c.error != kStored) {
            EXPECT_EQ(form.buffer(), before);
        } else {
            // This works because the buffer starts as all "x" and neither accepted value has those
            // bytes: 100 is 64 00 and 12-31-1999 is 89 1C.
            EXPECT_NE(form.buffer(), before);
        }
    }
}

// Blank is held as -32767, far below the low limit of 1 used here, so the store has to recognise
// blank input before it applies the limits.
TEST(StoreFieldTest, BlankIsStoredWhateverTheLimits) {
    for (int type : {3, 6}) {
        FieldDef def = TypicalField(type);
        def.setLowLimit(1);
        def.setHighLimit(5);
        Form form(def);
        // An empty date still shows its separators and the century 19, so that mask text, rather
        // than an empty string, is its blank input.
        form.value() = type == 6 ? "  -  -19  " : "";
        EXPECT_EQ(form.store(), kStored);
        EXPECT_EQ(ToHex(form.stored()), ToHex(Hex("01 80")));
    }
}

TEST(LoadFieldsTest, ReservedAndForeignValuesInTheRecord) {
    struct Case { const char* what; int type, width, recordLen; std::string bytes, shown; };
    // Types differ in how they treat numbers beyond their blank value. A Double below it also
    // shows as blank, and so does the date number -32768, whereas Single and Long show their
    // neighbouring number as it is. Other date numbers off the calendar fill the field with %,
    // such as 89 7A, which is 31369, one day after the latest date 11-17-2065.
    const Case cases[] = {
        {"Double below the blank value", 5, 8, 8, Hex("FF FF FF FF FF FF EF FF"), std::string(8, ' ')},
        {"Double not a number", 5, 8, 8, Hex("00 00 00 00 00 00 F8 7F"), "%%%%%%%%"},
        {"Double infinity", 5, 8, 8, Hex("00 00 00 00 00 00 F0 7F"), "%%%%%%%%"},
        {"Single next to the blank value", 4, 16, 4, Hex("FE FF 7F FF"), "  -3.4028233E+38"},
        {"Long next to the blank value", 18, 11, 4, Hex("00 00 00 80"), "-2147483648"},
        {"date below the blank", 6, 10, 2, Hex("00 80"), "  -  -19  "},
        {"date out of the calendar", 6, 10, 2, Hex("02 80"), "%%%%%%%%%%"},
        {"date past the calendar", 6, 10, 2, Hex("89 7A"), "%%%%%%%%%%"},
        {"text with control bytes", 1, 4, 4, std::string("a\0\x14z", 4), std::string("a\0\x14z", 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form form(MakeField(c.type, c.width, c.recordLen));
        // The bytes go straight into the buffer, since several of them are values that StoreField
        // does not produce from typed text.
        form.buffer().replace(3, c.bytes.size(), c.bytes);
        EXPECT_EQ(form.reload(), c.shown);
    }
}

}  // namespace
}  // namespace forms

namespace forms {
namespace {

// On 01-05-2027 by the machine's clock.
class DateWindowTest : public ::testing::Test {
protected:
    // The order of these members matters: backend is constructed from clock, and scope from both.
    // Members are destroyed in reverse, so scope ends while the other two still exist.
    platform::FakeClock clock{{2027, 1, 5, 9, 0, 0, 0}};
    platform::HeadlessBackend backend{clock};
    platform::MachineScope scope{backend, clock};
};

TEST_F(DateWindowTest, NormalisingPadsThePartsAndGivesATwoDigitYearItsCentury) {
    struct Case { std::string text, normal; };
    // With the clock in 2027, a year typed as 37 becomes 2037 and 38 becomes 1938, so two digits
    // reach at most ten years ahead. Text that cannot be completed is left unreadable for the
    // store to refuse: a lone 9 becomes "199 ", and a part with a letter in it is not padded. Text
    // longer than the 10 characters of a date is not changed.
    const Case cases[] = {
        {"3 -7 -93  ", "03-07-1993"},
        {" 3- 7-93  ", "03-07-1993"},
        {"12/25/2001", "12-25-2001"},
        {"12-25-  01", "12-25-2001"},
        {"01-05-  37", "01-05-2037"},
        {"01-05-  38", "01-05-1938"},
        {"01-02-03", "01-02-2003"},
        {"01-05-1927", "01-05-1927"},  // a whole year stands
        {"  -  -    ", "  -  -19  "},
        {"  -  -19  ", "  -  -19  "},
        {"  -  -20  ", "  -  -19  "},  // blank, whatever century the mask shows
        {"01-02-20  ", "01-02-20  "},  // a century without its year stays unreadable
        {"01-02-19  ", "01-02-19  "},
        {"01-02-9   ", "01-02-199 "},
        {"x -1 -1980", "x -01-1980"},
        {"", "  -  -19  "},
        {"01-02-1993  ", "01-02-1993  "},
    };
    for (const Case& c : cases) {
        // NormaliseDate edits its argument in place, so a copy is passed and the original remains
        // for the failure message.
        std::string text = c.text;
        NormaliseDate(text);
        EXPECT_EQ(text, c.normal) << "'" << c.text << "'";
    }
}

// Unlike NormaliseDate, which lets a whole year stand, PutWindowCentury replaces the century
// already present: 1927 becomes 2027 and 2038 becomes 1938. It needs a complete date for that, so
// a blank month and day, a gap in the year or a short text leaves everything as it was.
TEST_F(DateWindowTest, TheWindowsCenturyGoesOverTheOneShown) {
    struct Case { std::string text, windowed; };
    const Case cases[] = {
        {"01-05-1927", "01-05-2027"}, {"01-05-2038", "01-05-1938"}, {"01-05-1937", "01-05-2037"},
        {"  -  -1999", "  -  -1999"}, {"01-05-19 7", "01-05-19 7"}, {"01-05-19  ", "01-05-19  "},
        {"01-05-19", "01-05-19"},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        PutWindowCentury(text);
        EXPECT_EQ(text, c.windowed) << "'" << c.text << "'";
    }
}

TEST(MaskTest, BlankTextsEditMasksAndSeparators) {
    const char T = kMaskTyped, F = kMaskFixed;
    struct Case { FieldType type; std::string blank, edit, typed, separated; };
    // The century digits of a date count as typed although the blank mask already shows 19, so the
    // user can overwrite them. In the phone mask, position 5 is fixed but blank, and
    // PutMaskSeparators writes only visible separators: the x there survives while the brackets
    // and the dash are put in.
    const Case cases[] = {
        {FieldType::Date, "  -  -19  ", {T, T, F, T, T, F, T, T, T, T}, "01 02   93", "01-02-1993"},
        {FieldType::DateDMY, "  -  -19  ", {T, T, F, T, T, F, T, T, T, T}, "01 02 2093", "01-02-2093"},
        {FieldType::Phone, "(   )    -    ", {F, T, T, T, F, F, T, T, T, F, T, T, T, T}, " 555 x123 4567",
         "(555)x123-4567"},
        {FieldType::SocialSecurity, "   -  -    ", {T, T, T, F, T, T, F, T, T, T, T}, "123 45 6789",
         "123-45-6789"},
        {FieldType::Zip, "     -    ", {T, T, T, T, T, F, T, T, T, T}, "12345 6789", "12345-6789"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BlankMaskText(c.type), c.blank);
        EXPECT_EQ(EditMask(c.type, static_cast<int>(c.blank.size())), c.edit);
        std::string text = c.typed;
        PutMaskSeparators(c.type, text);
        EXPECT_EQ(text, c.separated);
    }
    // Columns beyond the mask's own length are free for typing. In a field of 4 columns the Zip
    // dash at index 5 is never reached, so each column is typed.
    EXPECT_EQ(EditMask(FieldType::Zip, 12), std::string({T, T, T, T, T, F, T, T, T, T, T, T}));
    EXPECT_EQ(EditMask(FieldType::Zip, 4), std::string(4, T));
    // An empty edit mask means that the type has none, as opposed to a mask in which each position
    // is typed.
    EXPECT_EQ(EditMask(FieldType::Money, 8), "");
    EXPECT_EQ(BlankMaskText(FieldType::Text), "");
    std::string shortText = "12";
    PutMaskSeparators(FieldType::Date, shortText);
    // The first date separator belongs at index 2, just past this text, and the text is not
    // lengthened to make room for it.
    EXPECT_EQ(shortText, "12");
}

// Record buffer of 10 bytes "0123456789"; fields placed anywhere relative to it.
TEST(FieldBoundsTest, DefinitionsReachingPastTheBufferStayInside) {
    struct Slot { int pos, len; };
    // Positions count from 1, so {0, 4} covers offsets -1 to 2 and overlaps the buffer only in
    // bytes 0 to 2, while {9, 8} overlaps only in bytes 8 and 9. {10, 1} is exactly the last byte
    // and {11, 2} starts just past the end. Zero and negative lengths cover nothing.
    const Slot slots[] = {{0, 4}, {-3, 8}, {11, 2}, {32767, 8}, {9, 8}, {10, 1}, {3, 0}, {3, -5}, {1, 1}, {-32768, -1}};
    const int types[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 16, 18, 19, 22, 23, 99};
    for (const Slot& slot : slots) {
        for (int type : types) {
            SCOPED_TRACE("pos " + std::to_string(slot.pos) + " len " + std::to_string(slot.len) + " type " +
                         std::to_string(type));
            FormHeader header;
            header.setFieldCount(1);
            FieldDefTable defs = {header, MakeField(type, 14, slot.len)};
            // Set by hand because ComputeRecordPositions would hand out an orderly position
            // starting at 1.
            defs[1].setRecordPos(slot.pos);
            FieldTextTable texts(2);
            RecordBuffer(texts) = "0123456789";
            texts[1].value = type == 6 || type == 19 ? "01-02-1993" : "12345678901234";
            int error = 99;
            StoreField(1, texts, defs, error);
            // Which result comes back depends on type and slot, and any of the three is accepted.
            // The point of this test is the bytes outside the slot.
            EXPECT_TRUE(error == kStored || error == kOutOfRange || error == kInvalidDate) << error;
            const std::string& buffer = RecordBuffer(texts);
            ASSERT_EQ(buffer.size(), 10u);
            for (int i = 0; i < 10; ++i) {
                // Bytes inside the slot are not checked, since an accepted value changes them and
                // a refused one does not.
                const bool inside = i >= slot.pos - 1 && i < slot.pos - 1 + slot.len;
                if (!inside) {
                    EXPECT_EQ(buffer[i], '0' + i) << "byte " << i;
                }
            }
            LoadFieldsFromRecord(1, 1, texts, defs);
            // The loaded text takes the width of the columns on screen, 14 here, even when the
            // slot gives it few bytes or none.
            EXPECT_EQ(texts[1].value.size(), 14u);
        }
    }
}

// A Double needs 8 bytes and this field has 3. The store is refused for a number and for blank
// input alike, rather than writing part of a value, and loading shows spaces instead of
// interpreting the three bytes.
TEST(FieldBoundsTest, ANumberNeedsAllItsBytes) {
    for (const char* typed : {"1234.5", ""}) {
        Form form(MakeField(5, 10, 3));
        form.value() = typed;
        EXPECT_EQ(form.store(), kOutOfRange);
        EXPECT_EQ(form.buffer(), std::string(8, 'x'));
        // Replaces the filler with other bytes, so the blank result cannot depend on what the
        // buffer held before.
        form.buffer().replace(3, 3, Hex("00 00 01"));
        EXPECT_EQ(form.reload(), std::string(10, ' '));
    }
}

TEST(FieldBoundsTest, EmptyRecordBufferAndOddRanges) {
    FormHeader header;
    header.setFieldCount(2);
    FieldDefTable defs = {header, MakeField(3, 6, 2), MakeField(1, 4, 4)};
    ComputeRecordPositions(defs, 0);
    FieldTextTable texts(3);
    texts[1].value = "12";
    texts[2].value = "abcd";
    int error = 99;
    StoreField(1, texts, defs, error);
    // With no buffer the Integer cannot be placed and is refused, whereas text is simply cut to
    // the bytes available, here none, and counts as stored.
    EXPECT_EQ(error, kOutOfRange);
    StoreField(2, texts, defs, error);
    EXPECT_EQ(error, kStored);
    EXPECT_TRUE(RecordBuffer(texts).empty()) << "storing never grows the buffer";
    // The range is clipped to the fields that exist, and fields without bytes come back as spaces
    // across their full width.
    LoadFieldsFromRecord(-5, 40, texts, defs);
    EXPECT_EQ(texts[1].value, "      ");
    EXPECT_EQ(texts[2].value, "    ");
    StoreField(0, texts, defs, error);  // the header element holds no field
    EXPECT_EQ(error, kStored);
    // Loading clips its range but storing does not: an index past the end of the table throws.
    EXPECT_THROW(StoreField(3, texts, defs, error), std::out_of_range);
}

TEST(StackedFormsTest, BlocksShareOneRecordBuffer) {
    FormHeader first, second;
    first.setFieldCount(2);
    second.setFieldCount(2);
    FieldDefTable defs = {first, MakeField(1, 4, 4), MakeField(3, 6, 2), second, MakeField(6, 10, 2),
                          MakeField(9, 10, 9)};
    ComputeRecordPositions(defs, 0);
    // The second block continues where the first ended, so block 0 has to be computed before block
    // 3. The first takes 4 + 2 = 6 bytes, which puts the date at position 7 and brings the total
    // to 6 + 2 + 9 = 17.
    ComputeRecordPositions(defs, 3);
    ASSERT_EQ(defs[4].recordPos(), 7);
    ASSERT_EQ(defs[0].recordLength(), 17);

    FieldTextTable texts(defs.size());
    RecordBuffer(texts) = std::string(17, ' ');
    texts[1].value = "name";
    texts[2].value = "-2";
    texts[4].value = "01-02-1980";
    texts[5].value = "12345-6789";
    // Index 3 is left out because it is the second block's header and not a field.
    for (int k : {1, 2, 4, 5}) {
        int error = 99;
        StoreField(k, texts, defs, error);
        EXPECT_EQ(error, kStored) << k;
    }
    // FE FF is -2 and 02 00 is the day number of 01-02-1980, the second day of the count.
    EXPECT_EQ(ToHex(RecordBuffer(texts)), ToHex("name" + Hex("FE FF 02 00") + "123456789"));

    // Cuts the texts down so that none of the expected strings can be left over from storing. The
    // loop touches each row, so the buffer is given its contents again afterwards.
    for (FieldText& row : texts) row.value.resize(row.value.size() ? 1 : 0);
    RecordBuffer(texts) = "name" + Hex("FE FF 02 00") + "123456789";
    texts[3].value = "header row";
    // A range of 0 to 0 loads the fields of both blocks, not just element 0.
    LoadFieldsFromRecord(0, 0, texts, defs);
    EXPECT_EQ(texts[1].value, "name");
    EXPECT_EQ(texts[2].value, "    -2");
    EXPECT_EQ(texts[3].value, "header row") << "headers are passed over";
    EXPECT_EQ(texts[4].value, "01-02-1980");
    EXPECT_EQ(texts[5].value, "12345-6789");
}

// Both types keep something other than their text in the record bytes, so a store reports success
// without writing. They differ on loading: type 17 keeps its text, while type 24 is blanked to its
// 6 columns.
TEST(ButtonAndNotesTest, NeitherChangesTheRecordBytes) {
    for (int type : {17, 24}) {
        Form form(MakeField(type, 6, 4));
        form.buffer().replace(3, 4, Hex("10 27 00 00"));
        const std::string before = form.buffer();
        form.value() = "line 1\x14line 2\x14";
        EXPECT_EQ(form.store(), kStored);
        EXPECT_EQ(form.buffer(), before);
        EXPECT_EQ(form.value(), "line 1\x14line 2\x14");
        LoadFieldsFromRecord(2, 2, form.texts, form.defs);
        if (type == 17) {
            EXPECT_EQ(form.value(), "line 1\x14line 2\x14") << "notes text is the file layer's";
        } else {
            EXPECT_EQ(form.value(), "      ");
        }
    }
}

}  // namespace
}  // namespace forms

namespace forms {
namespace {

// Whatever is typed into a field gives either a documented error with the record untouched,
// or a stored value whose text is exactly what reading the record back shows.
TEST(TypedTextTest, AnyKeysGiveAStoredValueOrAnError) {
    // The keys are characters that could plausibly be typed for the type, among them the exponent
    // letters E and D for floating-point fields, so that many texts come close to being valid.
    struct Kind { int type, decimals, width, recordLen; const char* keys; };
    const Kind kinds[] = {
        {3, -1, 6, 2, "+- 1234567890"},        {18, 0, 14, 4, "+- 1234567890"},
        {4, -1, 14, 4, " +-.1234567890EeDd"},  {5, 2, 16, 8, " +-.1234567890EeDd"},
        {5, -1, 24, 8, " +-.1234567890EeDd"},  {10, 2, 14, 8, " $+-,.1234567890"},
        {6, 0, 10, 2, " 1234567890"},          {19, 0, 10, 2, " 1234567890"},
    };
    // A fixed seed makes each run produce the same texts, so a failure can be repeated.
    uint32_t seed = 12345;
    // A linear congruential generator that relies on unsigned wrap-around. The comma expression
    // first updates the seed and then returns 15 of its upper bits, 0 to 32767, because the lowest
    // bits of such a generator repeat after very few steps.
    const auto next = [&seed] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
    for (const Kind& kind : kinds) {
        const std::string keys = kind.keys;
        for (int round = 0; round < 3000; ++round) {
            Form form(MakeField(kind.type, kind.width, kind.recordLen, kind.decimals));
            std::string typed(static_cast<std::size_t>(kind.width), ' ');
            const int count = static_cast<int>(next() % (kind.width + 1));
            // Keys land at random columns and may overwrite one another, which leaves leading,
            // embedded and trailing blanks. A count of 0 leaves the field entirely blank.
            for (int i = 0; i < count; ++i) typed[next() % kind.width] = keys[next() % keys.size()];
            if (kind.type == 6 || kind.type == 19) {
                // Half of the dates are real ones, some typed without leading zeros.
                if (next() % 2) {
                    // One draw ends at 32767 and could not reach the later part of a span of 60588
                    // days, so it is doubled, to at most 65534, before the remainder is taken.
                    const int days = console::kFirstDay + static_cast<int>(next() * 2 % 60588);
                    typed = kind.type == 6 ? console::DaysToDate(days) : console::DaysToDayFirstDate(days);
                    // Indexes 0 and 3 hold the first digits of the two leading date parts,
                    // whichever order the type uses.
                    for (int i : {0, 3})
                        if (typed[i] == '0' && next() % 2) typed[i] = ' ';
                }
                // Random keys may have landed on the separator positions, so the dashes are put
                // back as they would stand in a masked field.
                PutMaskSeparators(static_cast<FieldType>(kind.type), typed);
            }
            form.value() = typed;
            const std::string before = form.buffer();
            const int error = form.store();
            SCOPED_TRACE("type " + std::to_string(kind.type) + " typed '" + typed + "'");
            ASSERT_TRUE(error == kStored || error == kOutOfRange || error == kInvalidDate);
            ASSERT_EQ(form.around(), "xxxxx");
            if (error != kStored) {
                ASSERT_EQ(form.buffer(), before);
                continue;
            }
            // Copied before reloading, because reload clears the field's text.
            const std::string shown = form.value();
            ASSERT_EQ(form.reload(), shown);
        }
    }
}

}  // namespace
}  // namespace forms
