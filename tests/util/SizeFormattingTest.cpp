/*
 * Checks the text forms of byte sizes, durations and attribute bits against tables of inputs and
 * exact results. Sizes and durations go in as decimal text, and text that does not parse is
 * expected back unchanged. The tests share no state.
 */
#include "util/SizeFormatting.h"

#include <gtest/gtest.h>

namespace size_formatting_tests {

namespace {

struct SizeCase {
    const char* digits;
    int mode;
    const char* expected;
};

} // namespace

TEST(FormatByteSize, UnitsBasesAndTruncation) {
    // Mode 0 steps by 1024 and mode 1 by 1000; the other modes tried give the digits back. The
    // decimal is cut, not rounded: 1048575 / 1024 is 1023.999, shown as 1023.9 KB. TB is the last
    // unit, so larger sizes stay in it.
    const SizeCase cases[] = {
        {"1023", 0, "1023 B"},
        {"1024", 0, "1.0 KB"},
        {"1536", 0, "1.5 KB"},
        {"0", 0, "0 B"},
        {"0012", 0, "0012 B"},
        {"1048575", 0, "1023.9 KB"},
        {"1048576", 0, "1.0 MB"},
        {"1073741824", 0, "1.0 GB"},
        {"1099511627776", 0, "1.0 TB"},
        {"1125899906842624", 0, "1024.0 TB"},
        {"18446744073709551615", 0, "16777215.9 TB"},
        {"999", 1, "999 B"},
        {"1000", 1, "1.0 KB"},
        {"999999", 1, "999.9 KB"},
        {"1000000", 1, "1.0 MB"},
        {"18446744073709551615", 1, "18446744.0 TB"},
        {"5000", 2, "5000"},
        {"5000", -1, "5000"},
        {"5000", 7, "5000"},
    };
    for (const SizeCase& c : cases)
        EXPECT_EQ(FormatByteSize(c.digits, c.mode), c.expected) << c.digits << " mode " << c.mode;
}

TEST(FormatByteSize, TextThatIsNoUnsignedNumberComesBackUnchanged) {
    // 18446744073709551616 is 2^64, one more than 64 bits hold.
    for (const char* text :
         {"n/a", "", "-5", "+5", "12a", " 12", "18446744073709551616", "99999999999999999999"})
        EXPECT_EQ(FormatByteSize(text, 0), text) << text;
}

TEST(FormatDuration, MillisecondsSecondsAndMinutes) {
    // Minutes do not roll over into hours: 3665000 ms is 61 m 5 s.
    const std::pair<const char*, const char*> cases[] = {
        {"0", "0 ms"},
        {"999", "999 ms"},
        {"1000", "1.0 s"},
        {"1999", "1.9 s"},
        {"59999", "59.9 s"},
        {"60000", "1 m 0 s"},
        {"3600000", "60 m 0 s"},
        {"3665000", "61 m 5 s"},
        {"-5", "-5"},
        {"", ""},
        {"abc", "abc"},
    };
    for (const auto& [milliseconds, expected] : cases)
        EXPECT_EQ(FormatDuration(milliseconds), expected) << milliseconds;
}

TEST(AttributesToLetters, LettersInFixedOrder) {
    // Letters follow the bits from 0x01 up: 0x21 is 0x01 + 0x20, so R comes before A.
    EXPECT_EQ(AttributesToLetters(0x21), "RA");
    EXPECT_EQ(AttributesToLetters(0x16), "HSD");
    EXPECT_EQ(AttributesToLetters(0x2000), "");
    EXPECT_EQ(AttributesToLetters(0), "");
    EXPECT_EQ(AttributesToLetters(0x3F | kAttrReparsePoint), "RHSVDA");
}

} // namespace size_formatting_tests
