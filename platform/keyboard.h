#pragma once
// The BIOS keyboard buffer: 15 keys, each a character or character 0 with a scan code.
#include <array>
#include <cstdint>
#include <optional>

namespace platform {

struct BiosKey {
    uint8_t character = 0;  // 0 for an extended key
    uint8_t scan = 0;       // scan code of an extended key; 0 for keys typed as characters
    bool extended() const { return character == 0; }
    bool operator==(const BiosKey&) const = default;
};

constexpr BiosKey CharKey(uint8_t character) { return BiosKey{character, 0}; }
constexpr BiosKey ExtendedKey(uint8_t scan) { return BiosKey{0, scan}; }

// Control characters of the keys that type one.
namespace ascii {
constexpr uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27;
}  // namespace ascii

// Scan codes of the extended keys the system uses.
namespace scan {
constexpr uint8_t kShiftTab = 15;
constexpr uint8_t kF1 = 59, kF2 = 60, kF3 = 61, kF4 = 62, kF5 = 63;
constexpr uint8_t kF6 = 64, kF7 = 65, kF8 = 66, kF9 = 67, kF10 = 68;
constexpr uint8_t kHome = 71, kUp = 72, kPgUp = 73, kLeft = 75, kRight = 77;
constexpr uint8_t kEnd = 79, kDown = 80, kPgDn = 81, kIns = 82, kDel = 83;
constexpr uint8_t kCtrlLeft = 115, kCtrlRight = 116, kCtrlEnd = 117, kCtrlPgDn = 118;
constexpr uint8_t kCtrlHome = 119, kCtrlPgUp = 132;
constexpr uint8_t kAltDigit1 = 120;  // Alt+1..Alt+9, Alt+0: 120..129
// Alt+letter: the scan code of the letter's key (Q=16 ... M=50).
uint8_t AltLetterScan(char letter);  // 0 when not a letter
// Whether the scan code is one of Alt with a letter or a digit.
bool IsAltLetterOrDigit(uint8_t scan);
}  // namespace scan

// The key of Alt with a letter or a digit, as the BIOS gives it; nothing for another character.
std::optional<BiosKey> AltKey(char c);
// A terminal that sends Alt as the eighth bit (a stock xterm) gives Alt+s as the character
// 0x80 + 's', "ó", UTF-8 encoded. The Alt key such a character stands for, when its low seven
// bits are a letter or a digit.
std::optional<BiosKey> EightBitAltKey(char32_t character);

class KeyboardBuffer {
public:
    static constexpr int kCapacity = 15;

    // False (key dropped, as the BIOS beeps) when the buffer is full.
    bool push(BiosKey key);
    std::optional<BiosKey> peek() const;
    std::optional<BiosKey> read();
    void clear() { head_ = count_ = 0; }
    int size() const { return count_; }
    bool empty() const { return count_ == 0; }

    // Alt as the BIOS keyboard flags would show it (bit 3 of the flags byte).
    bool altDown = false;
    uint8_t flags() const { return altDown ? 0x08 : 0x00; }

private:
    std::array<BiosKey, kCapacity> keys_{};
    int head_ = 0;
    int count_ = 0;
};

}  // namespace platform
