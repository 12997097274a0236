/*
 * Turns raw terminal bytes into key and mouse events with BIOS codes. Bytes gather in pending_,
 * and feed drains it through parseOne, which hands a leading ESC to parseEscape, and from there to
 * the CSI, SS3 or text parser; other bytes go straight to parseText. Done means that bytes were
 * taken from the front, NeedMore that what is left must be parsed again once more has arrived. The
 * caller has to call expire after deadline() has passed, so that a prefix such as a lone ESC is
 * settled when nothing follows it.
 */
#include "platform/terminput.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace platform {
namespace {

constexpr char kEsc = '\x1b';
// Counted from the ESC. The limit is tested just when the bytes run out before a final byte, so it
// bounds how much an unfinished CSI sequence can hold back.
constexpr size_t kMaxSequence = 32;  // longer "sequences" are noise

// Keys with BIOS scan codes per modifier: plain (shift gives the same), ctrl, alt.
enum class Named { None, Up, Down, Right, Left, Home, End, Ins, Del, PgUp, PgDn, F1 };

struct Scans {
    uint8_t plain, ctrl, alt;
};

Scans ScansOf(Named key) {
    switch (key) {
        case Named::Home: return {71, 119, 151};
        case Named::Up: return {72, 141, 152};
        case Named::PgUp: return {73, 132, 153};
        case Named::Left: return {75, 115, 155};
        case Named::Right: return {77, 116, 157};
        case Named::End: return {79, 117, 159};
        case Named::Down: return {80, 145, 154};
        case Named::PgDn: return {81, 118, 161};
        case Named::Ins: return {82, 146, 162};
        case Named::Del: return {83, 147, 163};
        default: return {0, 0, 0};
    }
}

// xterm modifier parameter: 1 + (1 shift, 2 alt, 4 ctrl, 8 meta).
struct Modifiers {
    bool shift = false, alt = false, ctrl = false;
};
// Meta counts as Alt. Parameter 6 gives bits 5, which is Shift and Ctrl; 0 and 1 both give no
// modifier.
Modifiers DecodeModifiers(int parameter) {
    const int bits = parameter > 1 ? parameter - 1 : 0;
    return {(bits & 1) != 0, (bits & (2 | 8)) != 0, (bits & 4) != 0};
}

// Function key 1..12 with modifiers.
InputEvent FunctionKey(int n, Modifiers m) {
    uint8_t scanCode;
    // Each modifier has its own run of ten consecutive codes, and F11 and F12 have separate pairs.
    // Ctrl wins over Alt and Alt over Shift: Ctrl+F5 is 94 + 5 - 1 = 98, Alt+F12 is 139 + 12 - 11
    // = 140.
    if (n <= 10) scanCode = static_cast<uint8_t>((m.ctrl ? 94 : m.alt ? 104 : m.shift ? 84 : 59) + n - 1);
    else scanCode = static_cast<uint8_t>((m.ctrl ? 137 : m.alt ? 139 : m.shift ? 135 : 133) + n - 11);
    InputEvent e;
    e.key = ExtendedKey(scanCode);
    e.alt = m.alt;
    return e;
}

InputEvent NamedKey(Named key, Modifiers m) {
    const Scans s = ScansOf(key);
    InputEvent e;
    // One scan code can carry one modifier, so Ctrl wins over Alt; the alt flag is still set for
    // Ctrl+Alt.
    e.key = ExtendedKey(m.ctrl ? s.ctrl : m.alt ? s.alt : s.plain);
    e.alt = m.alt;
    return e;
}

InputEvent CharEvent(uint8_t c, bool alt) {
    InputEvent e;
    // Character 0 cannot stand for itself, as a zero character marks an extended key in the BIOS;
    // it becomes scan code 3. DEL, which many terminals send for Backspace, becomes 8.
    e.key = c == 0 ? ExtendedKey(3) : CharKey(c == 0x7F ? 8 : c);
    e.alt = alt;
    return e;
}

// Alt with a character: letters and digits become their Alt scan codes, as on the BIOS.
InputEvent AltChar(uint8_t c) {
    InputEvent e = CharEvent(c, true);
    // Code page 437 characters above ASCII have no Alt scan code, so they keep their character and
    // just carry the alt flag.
    if (c >= 0x80) return e;
    if (const auto key = AltKey(static_cast<char>(c))) e.key = *key;
    else if (c == '-') e.key = ExtendedKey(130);
    else if (c == '=') e.key = ExtendedKey(131);
    return e;
}

InputEvent MouseEvent(int row, int column, int button, bool pressed) {
    InputEvent e;
    e.kind = InputEvent::Kind::Mouse;
    // Reports count from 1 and the callers subtract that, so a malformed coordinate of 0 arrives
    // here as -1 and is raised to the first cell.
    e.row = std::max(row, 0);
    e.column = std::max(column, 0);
    e.button = button;
    e.pressed = pressed;
    return e;
}

// Terminal button numbers (0 left, 1 middle, 2 right) to the driver's (0 left, 1 right, 2 middle).
int DriverButton(int code) { return code == 1 ? 2 : code == 2 ? 1 : code; }

// The mouse report's button byte: false when it is to be dropped (sideways wheels, extra
// buttons, a wheel's release).
bool MouseFromCode(int code, int row, int column, bool release, InputEvent& out) {
    // Bit 64 marks a wheel and bit 0 its direction: 64 is a step up, 65 a step down. 66 and 67 are
    // the sideways wheels, which bit 1 excludes. Shift, Alt and Ctrl sit in bits 4, 8 and 16 and
    // are ignored, so 68 is still a step up.
    if ((code & (64 | 128)) == 64 && (code & 2) == 0 && !release) {
        out = MouseEvent(row, column, -1, false);
        out.wheel = (code & 1) ? 1 : -1;
        return true;
    }
    if (code & (64 | 128)) return false;
    // Bit 32 means motion and has to be tested before the button bits: 35 is motion with no button
    // held, and 32, a drag with the left one, is reported as plain motion too.
    if (code & 32) out = MouseEvent(row, column, -1, false);
    else if ((code & 3) == 3) out = MouseEvent(row, column, InputEvent::kAllButtons, false);
    else out = MouseEvent(row, column, DriverButton(code & 3), !release);
    return true;
}

// Home and End each have two numbers because terminals differ in which pair they send.
Named CsiTilde(int n) {
    switch (n) {
        case 1: case 7: return Named::Home;
        case 2: return Named::Ins;
        case 3: return Named::Del;
        case 4: case 8: return Named::End;
        case 5: return Named::PgUp;
        case 6: return Named::PgDn;
        default: return Named::None;
    }
}

int TildeFunction(int n) {
    // The position in the table gives the key, as the numbers have gaps: 17 is at index 5, so F6.
    // The loop stops before the closing 0, so a missing parameter, passed as 0, gives 0 for no
    // function key.
    static constexpr std::array<int, 13> kCodes = {11, 12, 13, 14, 15, 17, 18, 19, 20, 21, 23, 24, 0};
    for (int i = 0; i < 12; ++i)
        if (kCodes[i] == n) return i + 1;
    return 0;
}

Named Letter(char c) {
    switch (c) {
        case 'A': return Named::Up;
        case 'B': return Named::Down;
        case 'C': return Named::Right;
        case 'D': return Named::Left;
        case 'H': return Named::Home;
        case 'F': return Named::End;
        default: return Named::None;
    }
}

// Length of a UTF-8 sequence from its lead byte, or 0 for a byte that cannot start one. 0xE2
// shifted right by 4 is 14, so three bytes.
int Utf8Length(uint8_t lead) {
    if (lead < 0x80) return 1;
    if ((lead >> 5) == 6) return 2;
    if ((lead >> 4) == 14) return 3;
    if ((lead >> 3) == 30) return 4;
    return 0;
}

}  // namespace

// A value outside the range is moved to its nearest end, so 5 becomes 10. Bytes already waiting
// are affected as well, because deadline() adds the delay when asked.
void InputParser::setAltDelay(int milliseconds) { altDelayMs_ = std::clamp(milliseconds, kMinAltDelayMs, kMaxAltDelayMs); }

void InputParser::feed(std::string_view bytes, int64_t nowMs, std::vector<InputEvent>& out) {
    if (bytes.empty()) return;
    if (pending_.empty()) pendingSince_ = nowMs;
    pending_.append(bytes);
    drain(false, out);
    // If no more is left than this call brought, the older bytes are used up and the wait starts
    // now. Otherwise the old start time stays, so a sequence that trickles in cannot keep pushing
    // its deadline back.
    if (!pending_.empty() && pending_.size() <= bytes.size()) pendingSince_ = nowMs;
}

void InputParser::expire(int64_t nowMs, std::vector<InputEvent>& out) {
    // With final set no parser answers NeedMore, so the drain empties pending_.
    if (!pending_.empty() && nowMs >= deadline()) drain(true, out);
}

void InputParser::drain(bool final, std::vector<InputEvent>& out) {
    // Each Done has removed at least one byte, which is what makes this loop end.
    while (!pending_.empty())
        if (parseOne(final, out) == Result::NeedMore) break;
}

InputParser::Result InputParser::parseOne(bool final, std::vector<InputEvent>& out) {
    if (pending_[0] == kEsc) return parseEscape(final, out);
    return parseText(0, false, final, out);
}

InputParser::Result InputParser::parseEscape(bool final, std::vector<InputEvent>& out) {
    if (pending_.size() == 1) {
        // A lone ESC may be the Esc key or the start of something longer; only the time-out tells
        // them apart.
        if (!final) return Result::NeedMore;
        out.push_back(CharEvent(27, false));
        pending_.erase(0, 1);
        return Result::Done;
    }
    const char next = pending_[1];
    if (next == '[') return parseCsi(2, false, final, out);
    if (next == 'O') return parseSs3(false, final, out);
    if (next == kEsc) {
        // ESC ESC [ ... is Alt with a sequence; otherwise the first ESC is the Esc key.
        if (pending_.size() == 2 && !final) return Result::NeedMore;
        if (pending_.size() > 2 && pending_[2] == '[') {
            pending_.erase(0, 1);
            return parseCsi(2, true, final, out);
        }
        out.push_back(CharEvent(27, false));
        pending_.erase(0, 1);
        return Result::Done;
    }
    // Any other byte after ESC is a character typed with Alt. Text starts at index 1, and
    // parseText removes the ESC together with it.
    return parseText(1, true, final, out);
}

// Takes one UTF-8 character at start, which is 1 when an ESC stands before it. Erasing always
// begins at 0, so that ESC is never left behind to be read as a key.
InputParser::Result InputParser::parseText(size_t start, bool alt, bool final, std::vector<InputEvent>& out) {
    const auto lead = static_cast<uint8_t>(pending_[start]);
    const int length = Utf8Length(lead);
    if (length == 1) {
        out.push_back(alt ? AltChar(lead) : CharEvent(lead, false));
        pending_.erase(0, start + 1);
        return Result::Done;
    }
    if (length == 0) {  // a stray continuation byte or an invalid lead: dropped alone
        pending_.erase(0, start + 1);
        return Result::Done;
    }
    if (pending_.size() < start + length) {
        // Looks for a break before waiting: a byte that is no continuation proves the character
        // incomplete at once. That byte stays in pending_ and is parsed by itself.
        for (size_t i = start + 1; i < pending_.size(); ++i)
            if ((static_cast<uint8_t>(pending_[i]) & 0xC0) != 0x80) {
                pending_.erase(0, start + 1);  // cut short by another byte
                return Result::Done;
            }
        if (!final) return Result::NeedMore;
        pending_.erase(0, pending_.size());
        return Result::Done;
    }
    // The mask keeps the payload bits of the lead byte, 0x1F for two bytes, 0x0F for three, 0x07
    // for four. C3 A9 gives 3, then 3 * 64 + 0x29 = 0xE9.
    char32_t cp = lead & (0x7F >> length);
    for (int k = 1; k < length; ++k) {
        const auto b = static_cast<uint8_t>(pending_[start + k]);
        if ((b & 0xC0) != 0x80) {
            pending_.erase(0, start + 1);
            return Result::Done;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    pending_.erase(0, start + length);
    // A character without a code page 437 byte is consumed but gives no event. Byte 0 is left out
    // because CharEvent would turn it into an extended key.
    if (const auto byte = UnicodeToCp437(cp); byte && *byte != 0) out.push_back(alt ? AltChar(*byte) : CharEvent(*byte, false));
    return Result::Done;
}

InputParser::Result InputParser::parseSs3(bool alt, bool final, std::vector<InputEvent>& out) {
    // ESC O [modifier digit] final
    size_t i = 2;
    int modifier = 1;
    // Some terminals put the modifier digit directly after the O: ESC O 5 P has modifier 5, which
    // is Ctrl, and gives Ctrl+F1.
    if (i < pending_.size() && pending_[i] >= '1' && pending_[i] <= '9') modifier = pending_[i++] - '0';
    if (i >= pending_.size()) {
        if (!final) return Result::NeedMore;
        if (i == 2) {  // "ESC O" and nothing more: Alt+O
            out.push_back(AltChar('O'));
            pending_.erase(0, 2);
        } else {
            pending_.erase(0, i);
        }
        return Result::Done;
    }
    const char c = pending_[i];
    Modifiers m = DecodeModifiers(modifier);
    m.alt = m.alt || alt;
    InputEvent e;
    bool known = true;
    // Tried from the cursor letters to the keypad. Lower-case a to d are Ctrl with an arrow.
    // Keypad keys become their characters, 'p' at index 6 being '0', and go through CharEvent, so
    // Alt with a keypad digit keeps the digit instead of an Alt scan code.
    if (const Named named = Letter(c); named != Named::None) e = NamedKey(named, m);
    else if (c >= 'P' && c <= 'S') e = FunctionKey(c - 'P' + 1, m);
    else if (c >= 'a' && c <= 'd') e = NamedKey(c == 'a' ? Named::Up : c == 'b' ? Named::Down : c == 'c' ? Named::Right : Named::Left, Modifiers{false, false, true});
    else if (c == 'M') e = CharEvent(13, m.alt);
    else if (c == 'X') e = CharEvent('=', m.alt);
    else if (c >= 'j' && c <= 'y') e = CharEvent(static_cast<uint8_t>("*+,-./0123456789"[c - 'j']), m.alt);
    else known = false;
    if (known) out.push_back(e);
    // An unknown final is dropped with the sequence; a byte that cannot be a final is kept.
    pending_.erase(0, (c >= 0x40 && c <= 0x7E) ? i + 1 : i);
    return Result::Done;
}

InputParser::Result InputParser::parseCsi(size_t start, bool alt, bool final, std::vector<InputEvent>& out) {
    // Linux console F1..F5: ESC [ [ A..E
    if (start < pending_.size() && pending_[start] == '[') {
        // This form has to be caught before the general scan, where the second '[' would itself
        // count as a final byte and leave the letter behind as typed text.
        if (start + 1 >= pending_.size()) {
            if (!final) return Result::NeedMore;
            pending_.erase(0, pending_.size());
            return Result::Done;
        }
        const char c = pending_[start + 1];
        if (c >= 'A' && c <= 'E') out.push_back(FunctionKey(c - 'A' + 1, Modifiers{false, alt, false}));
        pending_.erase(0, start + 2);
        return Result::Done;
    }
    // X10 mouse: ESC [ M and three bytes, each value + 32.
    if (start < pending_.size() && pending_[start] == 'M') {
        // The three bytes are raw data and may look like anything, so they are counted, not
        // scanned. Taking 'M' for an ordinary final byte would turn them into keystrokes.
        if (pending_.size() < start + 4) {
            if (!final) return Result::NeedMore;
            pending_.erase(0, pending_.size());
            return Result::Done;
        }
        const int code = static_cast<uint8_t>(pending_[start + 1]) - 32;
        // Cells are sent from 1 on top of the offset of 32, so 33 leads to a 0-based column. The
        // release argument stays false below, since X10 tells a release by button bits 3.
        const int column = static_cast<uint8_t>(pending_[start + 2]) - 33;
        const int row = static_cast<uint8_t>(pending_[start + 3]) - 33;
        InputEvent e;
        if (code >= 0 && MouseFromCode(code, row, column, false, e)) out.push_back(e);
        pending_.erase(0, start + 4);
        return Result::Done;
    }
    // Parameters 0x30-0x3F, intermediates 0x20-0x2F, one final 0x40-0x7E.
    size_t i = start;
    while (i < pending_.size() && pending_[i] >= 0x30 && pending_[i] <= 0x3F) ++i;
    const size_t paramsEnd = i;
    while (i < pending_.size() && pending_[i] >= 0x20 && pending_[i] <= 0x2F) ++i;
    if (i >= pending_.size()) {
        if (!final && i < kMaxSequence) return Result::NeedMore;
        if (i == start && final) {  // "ESC [" and nothing more: Alt+[
            out.push_back(CharEvent('[', true));
            pending_.erase(0, start);
            return Result::Done;
        }
        pending_.erase(0, i);
        return Result::Done;
    }
    const char finalByte = pending_[i];
    // A control byte such as a new ESC, or a byte above 0x7F whether char is signed or not, ends
    // up here and stays in pending_ to be parsed afresh.
    if (finalByte < 0x40 || finalByte > 0x7E) {  // broken off by another byte: drop the part before it
        pending_.erase(0, i);
        return Result::Done;
    }
    const std::string params = pending_.substr(start, paramsEnd - start);
    const bool intermediates = paramsEnd != i;
    // The parameters are copied first, so the whole sequence can go now and each return below may
    // drop it without further clean-up.
    pending_.erase(0, i + 1);

    const bool sgrMouse = !params.empty() && params[0] == '<';
    std::vector<int> numbers;
    {
        // -1 marks an omitted number: ";5" gives -1 and 5, and no parameters at all give a single
        // -1. The cap keeps a long run of digits from overflowing the int.
        int value = -1;
        for (size_t k = sgrMouse ? 1 : 0; k < params.size(); ++k) {
            const char c = params[k];
            if (c >= '0' && c <= '9') value = std::min((value < 0 ? 0 : value) * 10 + (c - '0'), 100000);
            else if (c == ';') {
                numbers.push_back(value);
                value = -1;
            } else {
                return Result::Done;  // private or sub-parameters we do not know
            }
        }
        numbers.push_back(value);
    }
    const auto number = [&](size_t k, int fallback) { return k < numbers.size() && numbers[k] >= 0 ? numbers[k] : fallback; };

    if (sgrMouse) {
        if ((finalByte == 'M' || finalByte == 'm') && numbers.size() == 3 && !intermediates) {
            InputEvent e;
            // SGR sends button, column, row, the cells from 1, and a small 'm' for a release.
            // "<0;5;3M" is the left button pressed at row 2, column 4.
            if (MouseFromCode(number(0, 0), number(2, 1) - 1, number(1, 1) - 1, finalByte == 'm', e)) out.push_back(e);
        }
        return Result::Done;
    }
    if (intermediates) return Result::Done;
    // The modifier is the second parameter: in "1;5A" the 5 means Ctrl, so Up gives scan code 141.
    // Without it the fallback 1 means no modifier.
    Modifiers m = DecodeModifiers(number(1, 1));
    m.alt = m.alt || alt;
    if (const Named named = Letter(finalByte); named != Named::None) {
        out.push_back(NamedKey(named, m));
    } else if (finalByte >= 'P' && finalByte <= 'S') {
        out.push_back(FunctionKey(finalByte - 'P' + 1, m));
    } else if (finalByte == 'Z') {
        InputEvent e;
        // Shift is already part of this scan code, so the modifiers are not consulted.
        e.key = ExtendedKey(scan::kShiftTab);
        out.push_back(e);
    } else if (finalByte == '~' || finalByte == '^' || finalByte == '$' || finalByte == '@') {
        // '^' and '@' are rxvt's Ctrl, '$' its Shift.
        if (finalByte == '^' || finalByte == '@') m.ctrl = true;
        const int n = number(0, 0);
        // The two number sets do not overlap. "3~" is Del; "15~" is no named key but the fifth
        // function code, so F5. An unknown number gives nothing.
        if (const Named named = CsiTilde(n); named != Named::None) out.push_back(NamedKey(named, m));
        else if (const int f = TildeFunction(n); f != 0) out.push_back(FunctionKey(f, m));
    } else if (finalByte >= 'a' && finalByte <= 'd') {  // rxvt Shift+arrows
        // Shifted arrows share the plain scan codes, hence the empty modifiers: 'a' gives 72, the
        // same as Up.
        out.push_back(NamedKey(finalByte == 'a' ? Named::Up : finalByte == 'b' ? Named::Down : finalByte == 'c' ? Named::Right : Named::Left, Modifiers{}));
    }
    // Anything else (focus reports, paste marks, answers to queries) is dropped.
    return Result::Done;
}

}  // namespace platform
