#include "reports/cells.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>

#include "console/dates.h"
#include "console/strings.h"
#include "formmodel/fieldconvert.h"
#include "platform/cp437.h"

namespace reports {
namespace {

char PrintableByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte == 0) return ' ';
    if (byte < 32 || byte == 127) return '?';
    return c;
}

bool Single(const forms::FieldDef& def) { return forms::EffectiveType(def) == forms::FieldType::Single; }

// The day of a day number as "MM-DD-YYYY" into text. Day 1 is 01-01-1980, and from 03-01-1900
// on the calendar of day numbers is the Gregorian one, which the standard library counts fast;
// before that it has a 02-29-1900, and console::DaysToDate says what each of those days is.
std::string_view MonthFirst(int day, char (&text)[10]) {
    constexpr int kMarch1900 = -29159;
    if (day < console::kFirstDay || day > console::kLastDay) return "%%%%%%%%%%";
    if (day < kMarch1900) {
        console::DaysToDate(day).copy(text, sizeof text);
        return {text, sizeof text};
    }
    using namespace std::chrono;
    const year_month_day date{sys_days{1980y / January / 1} + days{day - 1}};
    const auto digits = [&](size_t at, unsigned value, size_t count) {
        for (size_t k = count; k-- > 0; value /= 10) text[at + k] = static_cast<char>('0' + value % 10);
    };
    digits(0, static_cast<unsigned>(date.month()), 2);
    digits(3, static_cast<unsigned>(date.day()), 2);
    digits(6, static_cast<unsigned>(static_cast<int>(date.year())), 4);
    text[2] = text[5] = '-';
    return {text, sizeof text};
}

// How much of a date its field shows.
size_t DateWidth(const forms::FieldDef& field) { return std::min<size_t>(10, static_cast<size_t>(std::max(field.width(), 0))); }

// The date as its field shows it.
std::string_view DateText(const Cell& cell, char (&text)[10]) {
    std::string_view shown = MonthFirst(static_cast<int>(cell.value), text);
    if (forms::EffectiveType(*cell.field) == forms::FieldType::DateDMY && shown[0] != '%') {
        std::swap(text[0], text[3]);
        std::swap(text[1], text[4]);
    }
    return shown.substr(0, DateWidth(*cell.field));
}

// The number by its field's picture, wide enough for every digit and the currency.
std::string NumberText(const Cell& cell) {
    const forms::FieldDef& def = *cell.field;
    int width = std::max(def.width(), 0) + 16 + static_cast<int>(def.currency().size());
    std::string text = forms::FormatNumber(cell.value, def, width);
    // A picture marks what does not fit with "%"; only a value beyond all money is that long.
    while (text.find('%') != std::string::npos && width < 1024) text = forms::FormatNumber(cell.value, def, width *= 2);
    return text.substr(std::min(text.size(), text.find_first_not_of(' ')));
}

// The shortest text that reads back as the value, as the screens take it before their picture.
std::string_view Shortest(double value, bool single, char* buffer, size_t size, std::chars_format format) {
    if (value == 0) value = 0;  // no "-0"
    const auto r = single ? std::to_chars(buffer, buffer + size, static_cast<float>(value), format)
                          : std::to_chars(buffer, buffer + size, value, format);
    return {buffer, static_cast<size_t>(r.ec == std::errc() ? r.ptr - buffer : 0)};
}

// The value with `decimals` places where they hold it exactly, as its shortest text with zeros
// added would give it, but found as whole digits, which is quicker than making that text: when
// the digits divided back give the value, no text with more places is the shortest, and below
// 2^52 units of the last place only one text of that many places reads back as it.
bool AppendExactPlaces(std::string& out, double value, int decimals) {
    constexpr double kScales[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6};
    if (decimals >= static_cast<int>(std::size(kScales))) return false;
    const double scale = kScales[decimals];
    if (!(std::abs(value) * scale < 0x1p52)) return false;
    const double digits = std::nearbyint(value * scale);
    if (digits / scale != value) return false;
    const auto whole = static_cast<long long>(digits);
    const auto places = static_cast<size_t>(decimals);
    char buffer[32];
    std::fill_n(buffer, places + 1, '0');  // 0.05 has a digit before its point
    const auto end = std::to_chars(buffer + places + 1, buffer + sizeof buffer, whole < 0 ? -whole : whole).ptr;
    const std::string_view text(buffer, static_cast<size_t>(end - buffer));
    const size_t point = text.size() - places;
    const size_t first = std::min(text.find_first_not_of('0'), point - 1);
    if (whole < 0) out += '-';
    out.append(text.substr(first, point - first));
    if (places == 0) return true;
    out += '.';
    out.append(text.substr(point));
    return true;
}

// The number with its field's decimals and nothing else: no currency, no separators.
void AppendPlainNumber(std::string& out, const Cell& cell) {
    const forms::FieldDef& def = *cell.field;
    const int decimals = def.decimals();
    if (decimals >= 0 && !Single(def) && AppendExactPlaces(out, cell.value, decimals)) return;
    char buffer[400];
    if (decimals < 0) {
        out += Shortest(cell.value, Single(def), buffer, sizeof buffer, std::chars_format::general);
        return;
    }
    const std::string_view text = Shortest(cell.value, Single(def), buffer, sizeof buffer, std::chars_format::fixed);
    const size_t point = text.find('.');
    const size_t places = point == std::string_view::npos ? 0 : text.size() - point - 1;
    if (places <= static_cast<size_t>(decimals)) {
        out += text;
        if (decimals > 0 && places == 0) out += '.';
        out.append(static_cast<size_t>(decimals) - places, '0');
        return;
    }
    // More places than the field shows: rounded as the screens round, by a picture.
    std::string picture(text.size() + 2, '#');
    if (decimals > 0) picture += '.' + std::string(static_cast<size_t>(decimals), '#');
    const std::string rounded = console::FormatPicture(picture, std::string(text));
    out += rounded.substr(rounded.find_first_not_of(' '));
}

void AppendInteger(std::string& out, double value) {
    char buffer[32];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
    out.append(buffer, r.ptr);
}

// A byte that every output writes as it stands.
bool Plain(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte >= 32 && byte < 127 && c != '"';
}

void AppendCsvText(std::string& out, std::string_view cp437) {
    const size_t start = out.size();
    if (!cp437.empty() && std::string_view("=+-@").find(PrintableByte(cp437.front())) != std::string_view::npos) out += '\'';
    // Control bytes are "?" by now, so a comma or a quote is all that asks for quotes.
    bool quoted = false;
    size_t plain = 0;  // where the bytes to copy as they stand begin
    for (size_t i = 0; i < cp437.size(); ++i) {
        if (Plain(cp437[i])) {
            quoted = quoted || cp437[i] == ',';
            continue;
        }
        out.append(cp437, plain, i - plain);
        plain = i + 1;
        const char printable = PrintableByte(cp437[i]);
        if (printable == '"') {
            out += "\"\"";
            quoted = true;
        } else if (static_cast<unsigned char>(printable) < 0x80) {
            out += printable;
        } else {
            platform::AppendUtf8(out, platform::Cp437ToUnicode(static_cast<uint8_t>(printable)));
        }
    }
    out.append(cp437, plain);
    if (quoted) {
        out.insert(start, 1, '"');
        out += '"';
    }
}

}  // namespace

void AppendShown(std::string& out, const Cell& cell) {
    switch (cell.kind) {
        case Cell::Kind::Text:
        case Cell::Kind::Count: {
            const size_t start = out.size();
            out += cell.text;
            for (size_t i = start; i < out.size(); ++i) out[i] = PrintableByte(out[i]);
            break;
        }
        case Cell::Kind::Number: out += NumberText(cell); break;
        case Cell::Kind::Date: {
            char text[10];
            out += DateText(cell, text);
            break;
        }
    }
}

std::string Shown(const Cell& cell) {
    std::string out;
    AppendShown(out, cell);
    return out;
}

size_t ShownWidth(const Cell& cell) {
    // Every date, and the marks of one beyond the calendar, takes the same room.
    return cell.kind == Cell::Kind::Date ? DateWidth(*cell.field) : Shown(cell).size();
}

void AppendCsv(std::string& out, const Cell& cell) {
    switch (cell.kind) {
        case Cell::Kind::Text: AppendCsvText(out, cell.text); break;
        case Cell::Kind::Count: AppendInteger(out, cell.value); break;
        case Cell::Kind::Number: AppendPlainNumber(out, cell); break;
        case Cell::Kind::Date: {
            // MM-DD-YYYY as YYYY-MM-DD; a date beyond the calendar stays as the screen marks it.
            char text[10];
            const std::string_view date = MonthFirst(static_cast<int>(cell.value), text);
            if (date[0] == '%') out += date;
            else out.append(date.substr(6, 4)).append(1, '-').append(date.substr(0, 2)).append(1, '-').append(date.substr(3, 2));
            break;
        }
    }
}

}  // namespace reports
