/*
 * Turns Alt combinations into BIOS extended keys and holds typed keys in a fixed ring.
 * EightBitAltKey strips the eighth bit and leaves the choice of key to AltKey, which looks up
 * letters by keyboard row and computes digits.
 */
#include "platform/keyboard.h"

#include <cctype>
#include <string_view>

namespace platform {

namespace scan {
uint8_t AltLetterScan(char letter) {
    // Letters in the order of their keys' scan codes: Q..P 16..25, A..L 30..38, Z..M 44..50.
    static constexpr std::string_view kRows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
    static constexpr uint8_t kFirst[] = {16, 30, 44};
    // The unsigned char cast matters because toupper is undefined for negative values other than
    // EOF.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
    for (int row = 0; row < 3; ++row) {
        const auto pos = kRows[row].find(upper);
        // For 's' the row starts at 30 and the position is 1, giving 31.
        if (pos != std::string_view::npos) return static_cast<uint8_t>(kFirst[row] + pos);
    }
    return 0;
}

bool IsAltLetterOrDigit(uint8_t scan) {
    return (scan >= 16 && scan <= 25) || (scan >= 30 && scan <= 38) || (scan >= 44 && scan <= 50) ||
           (scan >= kAltDigit1 && scan <= kAltDigit1 + 9);
}
}  // namespace scan

std::optional<BiosKey> AltKey(char c) {
    if (const uint8_t letter = scan::AltLetterScan(c); letter != 0) return ExtendedKey(letter);
    // 0 follows 9 on the digit row, so it gets 129, not a code below that of 1.
    if (c == '0') return ExtendedKey(scan::kAltDigit1 + 9);
    if (c >= '1' && c <= '9') return ExtendedKey(static_cast<uint8_t>(scan::kAltDigit1 + c - '1'));
    return std::nullopt;
}

std::optional<BiosKey> EightBitAltKey(char32_t character) {
    if (character < 0xA0 || character > 0xFF) return std::nullopt;
    return AltKey(static_cast<char>(character - 0x80));
}

bool KeyboardBuffer::push(BiosKey key) {
    if (count_ == kCapacity) return false;
    // The next free slot wraps round: with head_ 13 and count_ 4 the key goes to slot 2.
    keys_[(head_ + count_) % kCapacity] = key;
    ++count_;
    return true;
}

std::optional<BiosKey> KeyboardBuffer::peek() const {
    if (count_ == 0) return std::nullopt;
    return keys_[head_];
}

std::optional<BiosKey> KeyboardBuffer::read() {
    if (count_ == 0) return std::nullopt;
    const BiosKey key = keys_[head_];
    head_ = (head_ + 1) % kCapacity;
    --count_;
    return key;
}

}  // namespace platform
