/*
 * Turns a macro string into a list of timed notes, without sounding anything. play reads one
 * command at a time through Reader, which ignores letter case, and either changes a setting or has
 * makeNote work out frequency and times. Settings stay in the player, so they shape later notes
 * and later strings; a number out of range leaves its setting as it was.
 */
#include "platform/music.h"

#include <cctype>
#include <cmath>
#include <optional>

namespace platform {
namespace {

constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G

char Upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

class Reader {
public:
    explicit Reader(std::string_view text) : text_(text) {}
    bool done() const { return at_ >= text_.size(); }
    char next() { return Upper(text_[at_++]); }
    bool take(char c) {
        if (done() || Upper(text_[at_]) != c) return false;
        ++at_;
        return true;
    }
    std::optional<int> number() {
        int value = 0, digits = 0;
        // Five digits keep the value at 99999 or less, well within int; a sixth is left unread,
        // and play skips it as no command.
        while (!done() && digits < 5 && std::isdigit(static_cast<unsigned char>(text_[at_]))) {
            value = value * 10 + (text_[at_++] - '0');
            ++digits;
        }
        if (digits == 0) return std::nullopt;
        return value;
    }
    int dots() {
        int count = 0;
        while (take('.')) ++count;
        return count;
    }

private:
    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

Note MusicPlayer::makeNote(int number, int length, int dots) const {
    // A whole note is four beats of the tempo; each dot adds half of what the last one added.
    double ms = 4 * 60000.0 / tempo_ / length;
    // At tempo 120 a length of 4 gives 500 ms, one dot makes it 750 and two dots 875.
    for (double add = ms / 2; dots > 0; --dots, add /= 2) ms += add;
    Note note;
    note.number = number;
    if (number == 0) {
        note.restMilliseconds = static_cast<int>(std::lround(ms));
        return note;
    }
    // Number 58 is A in octave 4: 4 * 12 + 9 + 1.
    note.frequency = 440.0 * std::pow(2.0, (number - 58) / 12.0);
    note.milliseconds = static_cast<int>(std::lround(ms * articulation_ / 8));
    // Taken from the rounded whole so that the two parts add up to it: 500 ms at 7 eighths gives
    // 438 and 62.
    note.restMilliseconds = static_cast<int>(std::lround(ms)) - note.milliseconds;
    return note;
}

std::vector<Note> MusicPlayer::play(std::string_view macro) {
    std::vector<Note> notes;
    Reader in(macro);
    while (!in.done()) {
        const char c = in.next();
        if (c >= 'A' && c <= 'G') {
            int semitone = kSemitone[c - 'A'];
            if (in.take('#') || in.take('+')) ++semitone;
            else if (in.take('-')) --semitone;
            const int number = octave_ * 12 + semitone + 1;
            const auto length = in.number();
            const int dots = in.dots();
            // A flat C in octave 0 gives 0 and a sharp B in octave 6 gives 85; both are dropped,
            // but only after their length and dots have been read.
            if (number >= 1 && number <= 84)
                notes.push_back(makeNote(number, length && *length >= 1 && *length <= 64 ? *length : length_, dots));
            continue;
        }
        switch (c) {
            case 'L': {
                const auto n = in.number();
                // L6403 has the low byte 3 (6403 - 25 * 256), so it sets length 3.
                if (n && (*n & 0xFF) >= 1 && (*n & 0xFF) <= 64) length_ = *n & 0xFF;
                break;
            }
            case 'O': {
                const auto n = in.number();
                if (n && *n <= 6) octave_ = *n;
                break;
            }
            case 'T': {
                const auto n = in.number();
                if (n && *n >= 32 && *n <= 255) tempo_ = *n;
                break;
            }
            case 'N': {
                const auto n = in.number();
                const int dots = in.dots();
                // N0 passes as a pause of the current length.
                if (n && *n <= 84) notes.push_back(makeNote(*n, length_, dots));
                break;
            }
            case 'P': {
                const auto n = in.number();
                const int dots = in.dots();
                if (n && *n >= 1 && *n <= 64) notes.push_back(makeNote(0, *n, dots));
                break;
            }
            case '>': if (octave_ < 6) ++octave_; break;
            case '<': if (octave_ > 0) --octave_; break;
            case 'M':
                // A letter that matches none of these stays unread, so MA goes on to play A.
                if (in.take('B')) background_ = true;
                else if (in.take('F')) background_ = false;
                else if (in.take('L')) articulation_ = 8;
                else if (in.take('N')) articulation_ = 7;
                else if (in.take('S')) articulation_ = 6;
                break;
            default: break;  // blanks and anything else
        }
    }
    return notes;
}

}  // namespace platform
