/*
 * Reads the text source of a screen form into a FormSource and writes a FormSource back as such
 * text. ParseFormSource hands the text to a Parser, which handles header and palette lines as they
 * come and holds back the rest. It then builds the screen, next the fields, and last the help
 * texts and formulas, which look their fields up. An error is added to the diagnostics and fails
 * the parse, but reading goes on so that later lines are checked too. WriteFormSource mirrors the
 * parser column by column, and both take their defaults from LayoutType, FixedRecordLength and the
 * two limit functions, so these must change together.
 */
#include "designer/formsource.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "designer/glyphs.h"
#include "formmodel/recordslot.h"
#include "platform/cp437.h"

namespace designer {

using forms::FieldDef;
using forms::FieldType;

std::string FormatDiagnostic(const Diagnostic& d) {
    return d.file + (d.line > 0 ? ":" + std::to_string(d.line) : std::string()) + ": " + d.message;
}

namespace {

// Pairs a type's spelling in the source with its code. The same table serves reading and writing,
// so a type added here works in both directions.
struct TypeName {
    const char* name;
    FieldType type;
};
constexpr TypeName kTypeNames[] = {
    {"Text", FieldType::Text},       {"UpperText", FieldType::UpperText},
    {"Integer", FieldType::Integer}, {"Single", FieldType::Single},
    {"Double", FieldType::Double},   {"Date", FieldType::Date},
    {"Phone", FieldType::Phone},     {"SocialSecurity", FieldType::SocialSecurity},
    {"Zip", FieldType::Zip},         {"Money", FieldType::Money},
    {"Indirect", FieldType::Indirect}, {"Toggle", FieldType::Toggle},
    {"NumericText", FieldType::NumericText}, {"Notes", FieldType::Notes},
    {"Long", FieldType::Long},       {"DateDMY", FieldType::DateDMY},
    {"Choice", FieldType::Choice},   {"Capitalised", FieldType::Capitalised},
    {"Button", FieldType::Button},
};

// Matches without regard to case. The lengths must be compared first, because std::equal reads as
// many characters from the table name as the given name has.
std::optional<int> TypeFromName(std::string_view name) {
    for (const auto& t : kTypeNames) {
        if (name.size() == std::strlen(t.name) &&
            std::equal(name.begin(), name.end(), t.name, [](unsigned char a, unsigned char b) {
                // The unsigned char parameters matter: std::tolower is undefined for negative
                // values, which a plain char above 127 can be.
                return std::tolower(a) == std::tolower(b);
            }))
            return static_cast<int>(t.type);
    }
    return std::nullopt;
}

// Returns null for a code that is not in the table, so callers test the result or make sure of the
// code beforehand.
const char* TypeToName(int code) {
    for (const auto& t : kTypeNames)
        if (static_cast<int>(t.type) == code) return t.name;
    return nullptr;
}

const char* const kColourNames[16] = {
    "black", "blue", "green", "cyan", "red", "magenta", "brown", "grey",
    "dark grey", "bright blue", "bright green", "bright cyan", "bright red", "bright magenta", "yellow", "white"};

// Bits 0-3 pick the text colour, bits 4-6 the background and bit 7 blinking: 0x9E gives "yellow on
// blue, blinking". The words only help the reader of a source, since the parser ignores what
// follows the hex digits.
std::string DescribeAttribute(uint8_t attribute) {
    std::string text = std::string(kColourNames[attribute & 0x0F]) + " on " + kColourNames[(attribute >> 4) & 0x07];
    if (attribute & 0x80) text += ", blinking";
    return text;
}

// Palette symbols in the order the decompiler hands them out.
std::vector<char32_t> PaletteSymbols() {
    // Leaves out '#', which would turn a palette line into a comment, '"', which would open a
    // quoted token, and '|', which frames the screen text.
    std::vector<char32_t> symbols;
    for (char32_t c = 'A'; c <= 'Z'; ++c) symbols.push_back(c);
    for (char32_t c = 'a'; c <= 'z'; ++c) symbols.push_back(c);
    for (char32_t c = '0'; c <= '9'; ++c) symbols.push_back(c);
    for (const char c : std::string_view("!$%&'()*+,-./:;<=>?@[\\]^_`{}~")) symbols.push_back(static_cast<char32_t>(c));
    // With the 91 ASCII symbols above, these 256 make 347, more than the 256 values an attribute
    // byte can have, so the writer cannot run out.
    for (char32_t c = 0x100; c < 0x200; ++c) symbols.push_back(c);
    return symbols;
}

std::string Utf8(char32_t glyph) {
    std::string out;
    platform::AppendUtf8(out, glyph);
    return out;
}

// Returns a view into the caller's text, which must outlive it. A carriage return goes only at the
// end, where splitting a CRLF file at the newline leaves it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Strips blanks only. Names are compared after this step, so padding at their end does not count.
std::string RightTrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// Whitespace-separated tokens; a token in double quotes may hold blanks ("" is a quote).
// A quoted token is never the "-" placeholder.
struct Token {
    // Holds the text with the outer quotes gone and doubled quotes made single, so only the flag
    // below tells a quoted "-" from a bare one.
    std::string text;
    bool quoted = false;
    bool isDefault() const { return !quoted && text == "-"; }
};

// Gives an empty list for a blank line and nullopt for a quote left open. A quote counts only at
// the start of a token: ab"c is one token with the quote in it.
std::optional<std::vector<Token>> Tokenize(std::string_view line) {
    std::vector<Token> tokens;
    size_t i = 0;
    while (true) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
        if (i >= line.size()) break;
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            while (true) {
                if (i >= line.size()) return std::nullopt;
                if (line[i] == '"') {
                    // A doubled quote stands for one and does not end the token: "a ""b""" reads
                    // as a "b".
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        token.text += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token.text += line[i++];
            }
        } else {
            while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') token.text += line[i++];
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

// The reverse of Tokenize for one token. Quotes are needed for empty text, which would vanish, for
// "-", which would read as the default, and for a leading '#', which at the start of a line would
// make it a comment.
std::string QuoteToken(const std::string& text) {
    const bool plain = !text.empty() && text != "-" && text.front() != '#' &&
                       text.find_first_of(" \t\"") == std::string::npos;
    if (plain) return text;
    std::string out = "\"";
    for (const char c : text) out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Accepts only a whole number that fits an int: "12x", empty text and overflow all give nullopt.
// The plus sign is removed by hand because std::from_chars does not take one.
std::optional<int> ParseInt(std::string_view text) {
    int value = 0;
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// A limit: a number, or "#" and the 16 hex digits of the double's bits (for values such as
// NaN that no decimal text gives back exactly).
std::optional<double> ParseLimit(std::string_view text) {
    if (!text.empty() && text.front() == '#') {
        uint64_t bits = 0;
        const auto [end, ec] = std::from_chars(text.data() + 1, text.data() + text.size(), bits, 16);
        // The length of 17 is '#' plus 16 digits. Fewer digits would still convert, so without
        // this test a shortened value would pass for another limit.
        if (ec != std::errc() || end != text.data() + text.size() || text.size() != 17) return std::nullopt;
        return std::bit_cast<double>(bits);
    }
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Prefers the shortest decimal text and falls back to the bit form when reading that text back
// would not give the identical bits.
std::string LimitText(double value) {
    char buffer[40];
    // False only for NaN, which goes straight to the bit form so that its payload bits are kept.
    if (value == value) {
        const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
        const std::string text(buffer, end);
        if (ParseLimit(text) && std::bit_cast<uint64_t>(*ParseLimit(text)) == std::bit_cast<uint64_t>(value)) return text;
    }
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, std::bit_cast<uint64_t>(value), 16);
    std::string hex(buffer, end);
    // std::to_chars writes no leading zeros, while ParseLimit insists on all 16 digits, hence the
    // padding.
    return "#" + std::string(16 - hex.size(), '0') + hex;
}

std::string HexBytes(const uint8_t* bytes, size_t count) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        out += digits[bytes[i] >> 4];
        out += digits[bytes[i] & 15];
    }
    return out;
}

// Empty text gives an empty list, not nullopt, so callers that need a certain number of bytes
// check the size themselves.
std::optional<std::vector<uint8_t>> ParseHex(std::string_view text) {
    if (text.size() % 2) return std::nullopt;
    std::vector<uint8_t> out;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        const auto [end, ec] = std::from_chars(text.data() + i, text.data() + i + 2, value, 16);
        // Both characters of the pair must be used up. In "1G" the conversion stops after the 1,
        // and this test turns it down.
        if (ec != std::errc() || end != text.data() + i + 2) return std::nullopt;
        out.push_back(static_cast<uint8_t>(value));
    }
    return out;
}

// Bytes of a field record that the engine carries but does not interpret.
constexpr size_t kSpareA = 20, kSpareALength = 4, kSpareB = 34, kSpareBLength = 2;

// None covers the header lines before the first section word. No word leads back to it, so header
// lines cannot follow a section.
enum class Section { None, Palette, Screen, Fields, Help, Formulas };

// One source line, counted from 1. The text is a view into the string given to Parser::run and is
// valid only as long as that string.
struct Line {
    int number;
    std::string_view text;
};

// Serves a single source: palette, window flag, screen rows and result build up during run and are
// not reset. The file name, form and diagnostics are held by reference and must outlive the
// parser.
class Parser {
public:
    Parser(const std::string& file, FormSource& form, std::vector<Diagnostic>& diagnostics)
        : file_(file), form_(form), diagnostics_(diagnostics) {}

    bool run(std::string_view text);

private:
    // Every message goes through here so that ok_ cannot miss one. It returns void, which lets a
    // handler report and leave with "return error(...)".
    void error(int line, std::string message) {
        diagnostics_.push_back({file_, line, std::move(message)});
        ok_ = false;
    }
    void directive(const Line& line);
    void palette(const Line& line);
    void screen();
    void field(const Line& line);
    void text(const Line& line, bool help);
    std::optional<std::string> cp437(const Line& line, std::string_view utf8, const char* what);

    const std::string& file_;
    FormSource& form_;
    std::vector<Diagnostic>& diagnostics_;
    bool ok_ = true;
    // Set only when a window line has passed its checks; screen() builds no cells without it.
    bool haveWindow_ = false;
    std::map<char32_t, uint8_t> palette_;
    // Rows wait here until the whole source is read, so the palette section may also stand after
    // the screen.
    std::vector<Line> screenLines_;
};

// Reports the failure itself, so a caller that gets nullopt just returns. Length limits are tested
// on the result, where each character is one byte, and not on the UTF-8 text.
std::optional<std::string> Parser::cp437(const Line& line, std::string_view utf8, const char* what) {
    auto bytes = GlyphsToCp437(utf8);
    if (!bytes) error(line.number, std::string(what) + " holds a character that code page 437 has no glyph for");
    return bytes;
}

void Parser::directive(const Line& line) {
    const auto tokens = Tokenize(line.text);
    if (!tokens || tokens->empty()) return error(line.number, "unreadable line");
    const std::string& word = (*tokens)[0].text;
    std::vector<int> numbers;
    // Reads every token after the word into numbers, then compares the count. It stops at the
    // first fault, so a line yields one message, and numbers may be indexed only after it returned
    // true.
    const auto expect = [&](size_t count) {
        for (size_t i = 1; i < tokens->size(); ++i) {
            const auto n = ParseInt((*tokens)[i].text);
            if (!n) {
                error(line.number, "\"" + (*tokens)[i].text + "\" is not a number");
                return false;
            }
            numbers.push_back(*n);
        }
        if (numbers.size() == count) return true;
        error(line.number, word + " takes " + std::to_string(count) + " number" + (count == 1 ? "" : "s"));
        return false;
    };
    if (word == "form") {
        if (tokens->size() != 2) return error(line.number, "form takes one name");
        const auto name = cp437(line, (*tokens)[1].text, "the form name");
        if (!name) return;
        if (name->empty() || name->size() > 8) return error(line.number, "a form name has 1 to 8 characters");
        form_.name = *name;
        form_.line = line.number;
    } else if (word == "effect") {
        if (!expect(1)) return;
        if (numbers[0] < 0 || numbers[0] > 11) return error(line.number, "effect must be 0 to 11");
        form_.effect = numbers[0];
    } else if (word == "rows") {
        if (!expect(1)) return;
        if (numbers[0] != 25 && numbers[0] != 43 && numbers[0] != 50) return error(line.number, "rows must be 25, 43 or 50");
        form_.rows = numbers[0];
    } else if (word == "window") {
        if (!expect(4)) return;
        // Stored before it is checked, but a rejected window does not set haveWindow_. A window of
        // a single row or column is valid.
        form_.image.window = {numbers[0], numbers[1], numbers[2], numbers[3]};
        const auto& w = form_.image.window;
        if (w.top < 1 || w.left < 1 || w.bottom < w.top || w.right < w.left || w.right > 80 || w.bottom > 50)
            return error(line.number, "window must be top, left, bottom, right inside an 80-column screen");
        haveWindow_ = true;
    } else if (word == "record") {
        if (!expect(1)) return;
        if (numbers[0] < 1) return error(line.number, "record length must be positive");
        form_.declaredRecordLength = numbers[0];
    } else if (word == "layout") {
        if (!expect(0)) return;
        form_.layout = true;
    } else {
        error(line.number, "unknown line \"" + word + "\"");
    }
}

void Parser::palette(const Line& line) {
    const auto glyphs = DecodeUtf8(line.text);
    const auto tokens = Tokenize(line.text);
    if (!glyphs || glyphs->empty() || !tokens || tokens->size() < 2)
        return error(line.number, "a palette line is a symbol and two hex digits");
    // The symbol is taken from the decoded text and compared with the first token below, which
    // proves that the token is exactly one character: "A 1F" passes, "AB 1F" does not. The line
    // arrives trimmed, so the first character is no indent.
    const char32_t symbol = (*glyphs)[0];
    const auto attribute = ParseHex((*tokens)[1].text);
    if (Utf8(symbol) != (*tokens)[0].text || !attribute || attribute->size() != 1)
        return error(line.number, "a palette line is a symbol and two hex digits");
    // A symbol must stand for one attribute, while two symbols may share the same attribute.
    if (palette_.count(symbol)) return error(line.number, "palette symbol given twice");
    palette_[symbol] = (*attribute)[0];
}

void Parser::screen() {
    // Silent here, because run reports a missing screen itself.
    if (screenLines_.empty()) return;
    if (!haveWindow_) return error(screenLines_.front().number, "the screen needs a window line");
    const auto& w = form_.image.window;
    const size_t width = static_cast<size_t>(w.width());
    if (screenLines_.size() != static_cast<size_t>(w.height()))
        return error(screenLines_.front().number, "the screen has " + std::to_string(screenLines_.size()) +
                                                      " lines, the window " + std::to_string(w.height()) + " rows");
    for (const Line& line : screenLines_) {
        auto glyphs = DecodeUtf8(line.text);
        if (!glyphs) return error(line.number, "not UTF-8");
        while (!glyphs->empty() && (glyphs->back() == U' ' || glyphs->back() == U'\r')) glyphs->pop_back();
        // Places are found by counting, so a cell may itself hold '|'. For a width of 3,
        // "|abc|AAB" has 2*3+2 = 8 characters with bars at 0 and 4; column 1 takes its character
        // from place 1 and its colour from place 5. Stripping blanks at the end is harmless, since
        // no palette symbol is a blank.
        if (glyphs->size() != 2 * width + 2 || (*glyphs)[0] != U'|' || (*glyphs)[width + 1] != U'|')
            return error(line.number, "a screen line is |, " + std::to_string(width) + " characters, |, and " +
                                          std::to_string(width) + " palette symbols");
        for (size_t i = 0; i < width; ++i) {
            const auto character = GlyphToByte((*glyphs)[1 + i]);
            const auto colour = palette_.find((*glyphs)[width + 2 + i]);
            if (!character) return error(line.number, "column " + std::to_string(i + 1) + ": no code page 437 glyph");
            if (colour == palette_.end())
                return error(line.number, "column " + std::to_string(i + 1) + ": symbol not in the palette");
            // Cells are stored row by row from the left. An error further on leaves the image part
            // filled, and run then returns false.
            form_.image.cells.push_back(platform::MakeCell(*character, colour->second));
        }
    }
}

void Parser::field(const Line& line) {
    const auto tokens = Tokenize(line.text);
    if (!tokens || (tokens->size() != 12 && tokens->size() != 13))
        return error(line.number, "a field line has 12 columns: name type row cols len dec prot extra low high "
                                  "currency choices (and optionally spare bytes)");
    const auto& t = *tokens;
    SourceField field;
    field.line = line.number;
    FieldDef& def = field.def;
    // Gives the fallback for "-" and nullopt after reporting bad text, so callers only need to
    // return.
    const auto number = [&](const Token& token, const char* what, int fallback) -> std::optional<int> {
        if (token.isDefault()) return fallback;
        const auto n = ParseInt(token.text);
        if (!n) error(line.number, std::string(what) + " \"" + token.text + "\" is not a number");
        return n;
    };
    // A bare "-" means no name, while a quoted "-" is a name of one character.
    if (!t[0].isDefault()) {
        const auto name = cp437(line, t[0].text, "the field name");
        if (!name) return;
        if (name->size() > 8) return error(line.number, "a field name has at most 8 characters");
        def.setName(*name);
    } else {
        def.setName("");
    }
    const auto type = TypeFromName(t[1].text);
    if (!type) return error(line.number, "unknown type \"" + t[1].text + "\"");
    def.setFieldType(*type);

    const auto row = number(t[2], "row", 0);
    if (!row) return;
    def.setRow(*row);
    // The search starts at the second character so that a leading minus stays a sign: "5-12" gives
    // 5 and 12, "-3-10" gives -3 and 10, and "7" gives 7 for both.
    const size_t dash = t[3].text.find('-', 1);
    const auto left = ParseInt(std::string_view(t[3].text).substr(0, dash));
    const auto right = dash == std::string::npos ? left : ParseInt(std::string_view(t[3].text).substr(dash + 1));
    if (!left || !right) return error(line.number, "cols is a column or first-last columns");
    def.setLeftCol(*left);
    def.setRightCol(*right);

    const auto decimals = number(t[5], "dec", 0);
    const auto protect = number(t[6], "prot", 0);
    if (!decimals || !protect) return;
    def.setDecimals(*decimals);
    def.setProtect(*protect);
    // An Indirect field may name its type in words, as the writer does. Anything else must be a
    // number, and for Notes "-" means the field's own row.
    if (*type == static_cast<int>(FieldType::Indirect) && !t[7].isDefault() && TypeFromName(t[7].text)) {
        def.setExtra(*TypeFromName(t[7].text));
    } else {
        const auto extra = number(t[7], "extra", *type == static_cast<int>(FieldType::Notes) ? *row : 0);
        if (!extra) return;
        def.setExtra(*extra);
    }
    // Everything below derives length and limits from this type, so it must be a known one.
    if (*type == static_cast<int>(FieldType::Indirect) && !TypeToName(def.extra()))
        return error(line.number, "an Indirect field names its type in extra");

    // Row, columns, type and extra must be set by now, because the default length and limits are
    // worked out from them. A result above 0 means that the type has one stored size.
    const int fixed = FixedRecordLength(*type == static_cast<int>(FieldType::Indirect) ? def.extra() : *type);
    const bool button = LayoutType(def) == static_cast<int>(FieldType::Button);
    // For "-" the length is the type's stored size if it has one, 0 for a button, and otherwise
    // the width on screen. FieldColumns applies the same rule when it decides to write "-".
    const auto length = number(t[4], "len", fixed > 0 ? fixed : button ? 0 : def.width());
    if (!length) return;
    // A masked field may keep its digits in a longer slot: the bytes after them stay blank.
    const auto layoutAs = static_cast<FieldType>(LayoutType(def));
    const bool masked = layoutAs == FieldType::Phone || layoutAs == FieldType::SocialSecurity || layoutAs == FieldType::Zip;
    // If the stored size were 10, a masked type would pass with 12 and fail with 8, while other
    // types would pass only with 10. TypeToName cannot return null here, since both the type and
    // an Indirect field's extra were found in the table above.
    if (fixed > 0 && (masked ? *length < fixed : *length != fixed))
        return error(line.number, std::string("a field of type ") + TypeToName(LayoutType(def)) + " takes " +
                                      (masked ? "at least " : "") + std::to_string(fixed) + " bytes, not " +
                                      std::to_string(*length));
    if (*length < 0) return error(line.number, "len must not be negative");
    def.setRecordLen(*length);

    const int layoutType = LayoutType(def);
    // Each tuple ties a column to its setter and to the default of the layout type, so an Indirect
    // field gets the limits of the type it names.
    for (const auto& [index, setter, fallback] :
         {std::tuple{8, &FieldDef::setLowLimit, DefaultLowLimit(layoutType)},
          std::tuple{9, &FieldDef::setHighLimit, DefaultHighLimit(layoutType)}}) {
        if (t[index].isDefault()) {
            (def.*setter)(fallback);
            continue;
        }
        const auto limit = ParseLimit(t[index].text);
        if (!limit) return error(line.number, "limit \"" + t[index].text + "\" is not a number");
        (def.*setter)(*limit);
    }
    for (const auto& [index, setter, what] : {std::tuple{10, &FieldDef::setCurrency, "currency"},
                                              std::tuple{11, &FieldDef::setChoiceChars, "choices"}}) {
        if (t[index].isDefault()) {
            (def.*setter)("");
            continue;
        }
        const auto text = cp437(line, t[index].text, what);
        if (!text) return;
        if (text->size() > 8) return error(line.number, std::string(what) + " has at most 8 characters");
        (def.*setter)(*text);
    }
    if (tokens->size() == 13) {
        const auto spare = ParseHex(t[12].text);
        if (!spare || spare->size() != kSpareALength + kSpareBLength)
            return error(line.number, "spare bytes are 12 hex digits");
        // Twelve digits make six bytes: for AABBCCDD1122 the first four go to offsets 20 to 23 and
        // the last two to 34 and 35.
        std::copy_n(spare->begin(), kSpareALength, def.bytes.begin() + kSpareA);
        std::copy_n(spare->begin() + kSpareALength, kSpareBLength, def.bytes.begin() + kSpareB);
    }
    // Reached only when the whole line was good. The position in this list is what "#k" keys
    // count, so the order of the field lines matters.
    form_.fields.push_back(std::move(field));
}

void Parser::text(const Line& line, bool help) {
    // Splits at the first '=', so a formula may contain more of them, but a name used as a key may
    // not.
    const size_t equals = line.text.find('=');
    if (equals == std::string_view::npos) return error(line.number, "a text line is NAME = text");
    const std::string_view key = Trim(line.text.substr(0, equals));
    std::string_view value = line.text.substr(equals + 1);
    // Order matters: the carriage return hides a closing bar. One blank after '=' and one bar at
    // the end belong to the notation and the rest is text, so "NAME = a |" gives "a" with a blank
    // after it.
    if (!value.empty() && value.back() == '\r') value.remove_suffix(1);
    if (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    if (!value.empty() && value.back() == '|') value.remove_suffix(1);

    SourceField* target = nullptr;
    // Numbers count from 1: "#3" is the field at index 2. Zero, a number beyond the last field or
    // unreadable digits leave the target null and end in the error below.
    if (!key.empty() && key.front() == '#') {
        const auto index = ParseInt(key.substr(1));
        if (index && *index >= 1 && static_cast<size_t>(*index) <= form_.fields.size()) target = &form_.fields[*index - 1];
    } else if (const auto name = GlyphsToCp437(key)) {
        // The first field of that name wins when several share it. Fields without a name are not
        // matched and need their number.
        for (auto& f : form_.fields)
            if (!name->empty() && RightTrim(f.def.name()) == *name) target = target ? target : &f;
    }
    if (!target) return error(line.number, "no field \"" + std::string(key) + "\"");
    const auto bytes = cp437(line, value, help ? "the help text" : "the formula");
    if (!bytes) return;
    if (bytes->size() >= static_cast<size_t>(forms::kLineBuffer))
        return error(line.number, "a text has at most " + std::to_string(forms::kLineBuffer - 1) + " characters");
    // Tested on the converted bytes, because the source shows these two characters as glyphs.
    if (bytes->find('\r') != std::string::npos || (!bytes->empty() && bytes->back() == '\x1A'))
        return error(line.number, "a text may not hold character 13 (\u266A) nor end in character 26 (\u2192)");
    (help ? target->help : target->formula) = *bytes;
}

bool Parser::run(std::string_view text) {
    std::vector<Line> lines;
    // Cuts the text into views without copying. A newline at the very end does not add an empty
    // line.
    for (int number = 1; !text.empty(); ++number) {
        const size_t end = text.find('\n');
        lines.push_back({number, text.substr(0, end)});
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    Section section = Section::None;
    std::vector<Line> fieldLines, helpLines, formulaLines;
    for (const Line& line : lines) {
        const std::string_view trimmed = Trim(line.text);
        // Comes before the tests on trimmed text, so the bar must be the first character of the
        // line. An indented row ends in the error of the last branch.
        if (section == Section::Screen && !line.text.empty() && line.text.front() == '|') {
            screenLines_.push_back(line);
            continue;
        }
        // In the text sections "#3 = ..." keys field 3; "#" and a blank starts a comment there.
        const bool textSection = section == Section::Help || section == Section::Formulas;
        // In the help section "#3 = Zip code" sets the text of field 3, while "# 3 = Zip code" is
        // a comment. In the fields section both would be comments.
        const bool comment = !trimmed.empty() && trimmed.front() == '#' &&
                             (!textSection || trimmed.size() == 1 || !std::isdigit(static_cast<unsigned char>(trimmed[1])));
        if (trimmed.empty() || comment) continue;
        // A section word counts only when it is alone on its line. Sections may come in any order
        // and may be repeated, in which case their lines add up.
        if (trimmed == "palette") section = Section::Palette;
        else if (trimmed == "screen") section = Section::Screen;
        else if (trimmed == "fields") section = Section::Fields;
        else if (trimmed == "help") section = Section::Help;
        else if (trimmed == "formulas") section = Section::Formulas;
        else if (section == Section::None) directive(line);
        else if (section == Section::Palette) palette({line.number, trimmed});
        else if (section == Section::Fields) fieldLines.push_back(line);
        else if (section == Section::Help) helpLines.push_back(line);
        else if (section == Section::Formulas) formulaLines.push_back(line);
        else error(line.number, "a screen line starts with |");
    }
    if (form_.name.empty()) error(0, "no form line");
    if (!haveWindow_) error(0, "no window line");
    // Waits until the loop is done, since it needs the full palette and the number of rows.
    screen();
    if (haveWindow_ && screenLines_.empty()) error(0, "no screen");
    // All fields must exist before a text is attached, wherever the sections stand in the source.
    // The texts below call through "this" because the parameter of the same name hides the method.
    for (const Line& line : fieldLines) field(line);
    for (const Line& line : helpLines) this->text(line, true);
    for (const Line& line : formulaLines) this->text(line, false);
    return ok_;
}

}  // namespace

// The type that decides size and limits: for an Indirect field the one in extra, otherwise its
// own. Extra is looked up once and not followed further.
int LayoutType(const FieldDef& def) {
    return def.fieldType() == static_cast<int>(FieldType::Indirect) ? def.extra() : def.fieldType();
}

// Callers take a result above 0 as the type's fixed size and otherwise work out a length of their
// own.
int FixedRecordLength(int fieldType) { return forms::StoredSize(static_cast<FieldType>(fieldType)); }

// This value is what "-" in the low column stands for, so changing it changes the meaning of
// existing sources. Types not listed get 0.
double DefaultLowLimit(int fieldType) {
    switch (static_cast<FieldType>(fieldType)) {
        case FieldType::Integer: return -32766;
        case FieldType::Long: return -2147483646;
        case FieldType::Single: return -3.4e38;
        case FieldType::Double: case FieldType::Money: return -1e308;
        case FieldType::Date: case FieldType::DateDMY: return -29219;  // 01-01-1900
        default: return 0;
    }
}

// Upper counterpart with the same grouping of types. A type not listed has 0 for both limits, so a
// field with zeros there is written with two dashes.
double DefaultHighLimit(int fieldType) {
    switch (static_cast<FieldType>(fieldType)) {
        case FieldType::Integer: return 32767;
        case FieldType::Long: return 2147483647;
        case FieldType::Single: return 3.4e38;
        case FieldType::Double: case FieldType::Money: return 1e308;
        case FieldType::Date: case FieldType::DateDMY: return 31368;  // 11-17-2065
        default: return 0;
    }
}

// Clears the form first and adds to the diagnostics without emptying them. When it returns false
// the form holds whatever was read and is not complete.
bool ParseFormSource(std::string_view text, const std::string& fileName, FormSource& form,
                     std::vector<Diagnostic>& diagnostics) {
    form = FormSource{};
    form.file = fileName;
    return Parser(fileName, form, diagnostics).run(text);
}

// ---- Writing -----------------------------------------------------------------------------------

namespace {

// Counts characters and not bytes, so that names with accents still line up. Text already wide
// enough is returned unchanged.
std::string PadRight(std::string text, size_t glyphs) {
    const size_t have = DecodeUtf8(text) ? DecodeUtf8(text)->size() : text.size();
    if (have < glyphs) text.append(glyphs - have, ' ');
    return text;
}

// Yields the columns in the order in which Parser::field reads them by index. A "-" may be written
// only where the parser would fill in the same value.
std::vector<std::string> FieldColumns(const FieldDef& def) {
    const int type = def.fieldType();
    const int layoutType = LayoutType(def);
    const auto orDefault = [](int value, int fallback) { return value == fallback ? std::string("-") : std::to_string(value); };
    const auto text = [](const std::string& bytes) {
        // Blanks at the end are dropped, and text that is all blanks becomes "-", which the parser
        // reads as empty.
        const std::string trimmed = RightTrim(bytes);
        return trimmed.empty() ? std::string("-") : QuoteToken(Cp437ToGlyphs(trimmed));
    };
    // Compares bits, since -0.0 equals 0 as a number and would otherwise be written as "-" and
    // come back as 0.
    const auto limit = [](double value, double fallback) {
        return std::bit_cast<uint64_t>(value) == std::bit_cast<uint64_t>(fallback) ? std::string("-") : LimitText(value);
    };
    const int fixed = FixedRecordLength(layoutType);
    const int lengthDefault = fixed > 0 ? fixed : layoutType == static_cast<int>(FieldType::Button) ? 0 : def.width();
    const char* typeName = TypeToName(type);
    std::string extra = orDefault(def.extra(), type == static_cast<int>(FieldType::Notes) ? def.row() : 0);
    if (type == static_cast<int>(FieldType::Indirect) && TypeToName(def.extra())) extra = TypeToName(def.extra());
    std::vector<std::string> columns = {
        text(def.name()),
        typeName ? typeName : std::to_string(type),
        std::to_string(def.row()),
        def.leftCol() == def.rightCol() ? std::to_string(def.leftCol())
                                        : std::to_string(def.leftCol()) + "-" + std::to_string(def.rightCol()),
        orDefault(def.recordLen(), lengthDefault),
        orDefault(def.decimals(), 0),
        orDefault(def.protect(), 0),
        extra,
        limit(def.lowLimit(), DefaultLowLimit(layoutType)),
        limit(def.highLimit(), DefaultHighLimit(layoutType)),
        text(def.currency()),
        text(def.choiceChars()),
    };
    std::string spare = HexBytes(def.bytes.data() + kSpareA, kSpareALength) + HexBytes(def.bytes.data() + kSpareB, kSpareBLength);
    // The thirteenth column appears only if one of the six bytes is not zero, so most sources need
    // not show it.
    if (spare != std::string(spare.size(), '0')) columns.push_back(spare);
    return columns;
}

// How a help text or formula is keyed: its field's name when that is unique, else "#k".
std::string TextKey(const FormSource& form, size_t index) {
    // Two fields named ZIP at positions 2 and 5 are keyed "#2" and "#5", because the parser would
    // give both texts to the first of them.
    const std::string name = RightTrim(form.fields[index].def.name());
    const auto same = std::count_if(form.fields.begin(), form.fields.end(),
                                    [&](const SourceField& f) { return RightTrim(f.def.name()) == name; });
    // A leading '#' would be read as a number, and an '=' would cut the key short.
    if (!name.empty() && same == 1 && name.front() != '#' && name.find('=') == std::string::npos &&
        name.find(' ') == std::string::npos)
        return Cp437ToGlyphs(name);
    return "#" + std::to_string(index + 1);
}

std::string TextLine(const std::string& key, const std::string& bytes) {
    std::string glyphs = Cp437ToGlyphs(bytes);
    // The parser takes one bar off the end, so text ending in '|' needs a second one to keep its
    // own. After a blank the bar makes the end visible and guards it against editors that strip
    // trailing blanks.
    if (!glyphs.empty() && (glyphs.back() == ' ' || glyphs.back() == '|')) glyphs += '|';
    return key + " = " + glyphs + "\n";
}

}  // namespace

std::string WriteFormSource(const FormSource& form) {
    std::string out;
    out += "form " + QuoteToken(Cp437ToGlyphs(form.name)) + "\n";
    out += "effect " + std::to_string(form.effect) + "\n";
    out += "rows " + std::to_string(form.rows) + "\n";
    const auto& w = form.image.window;
    out += "window " + std::to_string(w.top) + " " + std::to_string(w.left) + " " + std::to_string(w.bottom) + " " +
           std::to_string(w.right) + "\n";
    // The parser rejects a length below 1, so an undeclared one must be left out and not written
    // as 0.
    if (form.declaredRecordLength > 0) out += "record " + std::to_string(form.declaredRecordLength) + "\n";
    if (form.layout) out += "layout\n";

    std::map<uint8_t, char32_t> symbols;
    const std::vector<char32_t> pool = PaletteSymbols();
    out += "\npalette\n";
    // Symbols are handed out in order of first appearance from the top left, so the same image
    // gives the same palette.
    for (const platform::Cell cell : form.image.cells) {
        const uint8_t attribute = platform::CellAttr(cell);
        if (symbols.count(attribute)) continue;
        const char32_t symbol = pool[symbols.size()];
        symbols[attribute] = symbol;
        out += Utf8(symbol) + " " + HexBytes(&attribute, 1) + "  " + DescribeAttribute(attribute) + "\n";
    }

    out += "\nscreen\n";
    const size_t width = static_cast<size_t>(w.width());
    // Advances by the window's width, so a form with cells needs a window at least one column
    // wide.
    for (size_t start = 0; start < form.image.cells.size(); start += width) {
        std::string text = "|", colours;
        for (size_t i = start; i < start + width && i < form.image.cells.size(); ++i) {
            text += Cp437ToGlyphs(std::string(1, static_cast<char>(platform::CellChar(form.image.cells[i]))));
            // The lookup finds an entry for each cell, because the palette loop went over the same
            // cells.
            colours += Utf8(symbols[platform::CellAttr(form.image.cells[i])]);
        }
        out += text + "|" + colours + "\n";
    }

    if (!form.fields.empty()) {
        // The heading starts with '#', so the parser skips it as a comment.
        std::vector<std::vector<std::string>> rows = {
            {"# name", "type", "row", "cols", "len", "dec", "prot", "extra", "low", "high", "currency", "choices"}};
        for (const auto& f : form.fields) rows.push_back(FieldColumns(f.def));
        // Twelve named columns plus the optional spare bytes, which have no heading.
        std::vector<size_t> widths(13, 0);
        for (const auto& row : rows)
            for (size_t c = 0; c < row.size(); ++c)
                widths[c] = std::max(widths[c], DecodeUtf8(row[c]) ? DecodeUtf8(row[c])->size() : row[c].size());
        out += "\nfields\n";
        for (const auto& row : rows) {
            std::string line;
            // Two blanks beyond the widest entry keep neighbouring columns apart. The last column
            // is not padded, so lines do not end in blanks.
            for (size_t c = 0; c < row.size(); ++c) line += c + 1 < row.size() ? PadRight(row[c], widths[c] + 2) : row[c];
            out += line + "\n";
        }
    }
    // Help texts come first, then formulas. Empty texts are left out, since a field without a line
    // reads back as empty, and a section word is written only if it has lines.
    for (const bool help : {true, false}) {
        std::string section;
        for (size_t i = 0; i < form.fields.size(); ++i) {
            const std::string& bytes = help ? form.fields[i].help : form.fields[i].formula;
            if (!bytes.empty()) section += TextLine(TextKey(form, i), bytes);
        }
        if (!section.empty()) out += std::string("\n") + (help ? "help\n" : "formulas\n") + section;
    }
    return out;
}

}  // namespace designer
