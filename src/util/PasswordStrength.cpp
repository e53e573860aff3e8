/*
 * Scores a password from its length, the kinds of characters in it and how many different bytes it
 * has, then puts the score into words.
 */
#include "util/PasswordStrength.h"

#include <bitset>

uint32_t ScorePassword(const std::string& password) {
    if (password.empty()) return 0;
    bool blank = false, upper = false, lower = false, digit = false, symbol = false;
    std::bitset<256> seen;
    for (unsigned char c : password) {
        seen.set(c);
        if (c == ' ')
            blank = true;
        else if (c >= 'A' && c <= 'Z')
            upper = true;
        else if (c >= 'a' && c <= 'z')
            lower = true;
        else if (c >= '0' && c <= '9')
            digit = true;
        else
            symbol = true; // bytes of non-ASCII characters count here too
    }
    // "abc1" has base 1 + 6 + 2 = 9, length 4 and 4 different bytes: 9 + 4 + 12 = 25.
    uint64_t base = symbol ? 9 : 1;
    if (digit) base += 6;
    if (upper) base += 2;
    if (lower) base += 2;
    if (blank) base += 2;
    const uint64_t length = password.size();
    const uint64_t score = base + length + 3 * seen.count();
    // At most 7 points a byte, so many kinds cannot lift a short password far: "aA1!" reaches 35
    // but gets 28.
    const uint64_t cap = 7 * length;
    return static_cast<uint32_t>(score > cap ? cap : score);
}

std::string RatePassword(const std::string& password, const std::string& weak,
                         const std::string& fair, const std::string& good,
                         const std::string& strong) {
    const uint32_t score = ScorePassword(password);
    // Each bound belongs to the higher word: 24 is already fair, 72 strong.
    const std::string& word = score < 24 ? weak : score < 48 ? fair : score < 72 ? good : strong;
    return "(" + std::to_string(score) + ") " + word;
}
