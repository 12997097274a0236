/*
 * Checks the key queue as a bounded ring that refuses a key when full and gives keys back in
 * order, and the table that turns letters into Alt scan codes.
 */
#include "platform/keyboard.h"

#include <gtest/gtest.h>

namespace platform {

TEST(KeyboardBuffer, HoldsFifteenKeysInOrder) {
    KeyboardBuffer buffer;
    for (int i = 0; i < KeyboardBuffer::kCapacity; ++i) EXPECT_TRUE(buffer.push(CharKey('a' + i)));
    EXPECT_FALSE(buffer.push(CharKey('z')));
    EXPECT_EQ(buffer.peek()->character, 'a');
    for (int i = 0; i < KeyboardBuffer::kCapacity; ++i) EXPECT_EQ(buffer.read()->character, 'a' + i);
    EXPECT_FALSE(buffer.read().has_value());
    // Wraps around its ring after being emptied.
    EXPECT_TRUE(buffer.push(ExtendedKey(scan::kF1)));
    EXPECT_EQ(*buffer.read(), ExtendedKey(59));
}

TEST(KeyboardBuffer, AltLetterScanCodes) {
    // Codes follow the keyboard rows, not the alphabet: Q to P are 16 to 25, A to L 30 to 38, Z to
    // M 44 to 50. A character that is not a letter gives 0.
    EXPECT_EQ(scan::AltLetterScan('q'), 16);
    EXPECT_EQ(scan::AltLetterScan('P'), 25);
    EXPECT_EQ(scan::AltLetterScan('a'), 30);
    EXPECT_EQ(scan::AltLetterScan('L'), 38);
    EXPECT_EQ(scan::AltLetterScan('z'), 44);
    EXPECT_EQ(scan::AltLetterScan('m'), 50);
    EXPECT_EQ(scan::AltLetterScan('1'), 0);
}

}  // namespace platform
