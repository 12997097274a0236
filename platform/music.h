#pragma once
// The player of the language's music-macro strings ("MB L6403 AFA"): it works out the notes a
// string plays and keeps octave, tempo, length and articulation from one string to the next.
#include <string_view>
#include <vector>

namespace platform {

struct Note {
    int number = 0;          // 1..84 (octave × 12 + semitone + 1, C = 0); 0 for a pause
    double frequency = 0;    // Hz; 0 for a pause
    int milliseconds = 0;    // sounding time after articulation
    int restMilliseconds = 0;  // silence after it (articulation), or the whole pause
};

class MusicPlayer {
public:
    static constexpr int kDefaultOctave = 4;  // octave 4 holds A = 440 Hz
    static constexpr int kDefaultTempo = 120; // quarter notes a minute
    static constexpr int kDefaultLength = 4;

    // Parses the string and returns its notes. A command letter takes the decimal number that
    // follows it (up to five digits); the length command keeps only the number's low byte.
    // Characters that form no command are skipped.
    std::vector<Note> play(std::string_view macro);

    bool background() const { return background_; }
    int octave() const { return octave_; }
    int tempo() const { return tempo_; }
    int length() const { return length_; }

private:
    Note makeNote(int number, int length, int dots) const;

    bool background_ = false;
    int octave_ = kDefaultOctave;
    int tempo_ = kDefaultTempo;
    int length_ = kDefaultLength;
    int articulation_ = 7;  // eighths of the note that sound: 8 legato, 7 normal, 6 staccato
};

}  // namespace platform
