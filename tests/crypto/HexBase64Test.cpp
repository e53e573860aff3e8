/*
 * Checks the hex and Base64 text forms of bytes and the comparison of two buffers, including empty
 * and absent input.
 */
#include "crypto/HexBase64.h"

#include <gtest/gtest.h>

namespace hex_base64_tests {

TEST(Hex, LowerCaseHighNibbleFirst) {
    const uint8_t bytes[] = {0x00, 0xAB, 0xFF};
    std::string out = "stale";
    BytesToHex(out, bytes, 3);
    EXPECT_EQ(out, "00abff");
    BytesToHex(out, bytes, 0);
    EXPECT_EQ(out, "");
    // An absent buffer gives an empty string even though the count is 3.
    BytesToHex(out, nullptr, 3);
    EXPECT_EQ(out, "");
    ByteToHex(out, 0x5c);
    EXPECT_EQ(out, "5c");
}

TEST(Base64, PaddingByRemainder) {
    const std::pair<std::string, std::string> cases[] = {
        {"abc", "YWJj"}, {"ab", "YWI="}, {"a", "YQ=="}, {"", ""},
        {"\xFB\xFF", "+/8="}, {"foobar", "Zm9vYmFy"},
    };
    // Two bytes make three digits and one "=", one byte two digits and "==".
    for (const auto& [in, expected] : cases) {
        std::string out;
        BytesToBase64(out, in.data(), static_cast<int32_t>(in.size()));
        EXPECT_EQ(out, expected) << in;
    }
}

TEST(SameBytes, CountAndAbsentBuffers) {
    const uint8_t a[16] = {1, 2, 3};
    uint8_t b[16] = {1, 2, 3};
    EXPECT_TRUE(SameBytes(nullptr, nullptr, 0));
    EXPECT_FALSE(SameBytes(a, nullptr, 16));
    EXPECT_TRUE(SameBytes(a, b, 16));
    b[15] = 9;
    EXPECT_FALSE(SameBytes(a, b, 16));
    // The buffers differ only at index 15, which a count of 15 leaves out.
    EXPECT_TRUE(SameBytes(a, b, 15));
}

} // namespace hex_base64_tests
