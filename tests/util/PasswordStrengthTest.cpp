#include "util/PasswordStrength.h"

#include <gtest/gtest.h>

namespace password_strength_tests {

TEST(PasswordStrength, ScoresByKindsLengthAndDistinctBytes) {
    const std::pair<std::string, uint32_t> cases[] = {
        {"", 0},
        {"a", 7},         // 3 + 1 + 3, capped at 7
        {"abcdefgh", 35}, // 3 + 8 + 24
        {"aaaaaaaa", 14}, // 3 + 8 + 3
        {"12345678", 7 + 8 + 24},
        {"aA1 !", 35},                            // all five kinds: 21 + 5 + 15, capped at 35
        {"aA1 !bB2", 21 + 8 + 24},                // all five kinds below the cap
        {"\xC3\xA9", 14},                         // "é": two symbol bytes, 9 + 2 + 6, capped at 14
        {"Pass word", 1 + 2 + 2 + 2 + 9 + 3 * 8}, // blank, upper and lower
    };
    for (const auto& [password, score] : cases)
        EXPECT_EQ(ScorePassword(password), score) << password;
}

TEST(PasswordStrength, RatingBandsAtTheirEdges) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "(0) weak"},
        {"abcdefg", "(31) fair"},           // 3 + 7 + 21
        {"aabcde", "(24) fair"},            // 3 + 6 + 15: exactly 24
        {"aabcdefghijk", "(48) good"},      // 3 + 12 + 33
        {"aA1 !bcdefghaaa", "(72) strong"}, // 21 + 15 + 36: exactly 72
        {"aA1 !bcdefgaaaa", "(69) good"},   // 21 + 15 + 33
    };
    for (const auto& [password, text] : cases)
        EXPECT_EQ(RatePassword(password, "weak", "fair", "good", "strong"), text) << password;
}

} // namespace password_strength_tests
