#pragma once

#include <cstdint>
#include <string>

// A rough strength of a password in bits, as the password windows show it.

// From the kinds of bytes (blank, upper case, lower case, digit, other), the length L and the
// number of distinct bytes D: base + L + 3 * D, at most 7 * L; 0 for the empty password.
uint32_t ScorePassword(const std::string& password);

// "(" score ") " followed by weak (below 24), fair (below 48), good (below 72) or strong.
std::string RatePassword(const std::string& password, const std::string& weak,
                         const std::string& fair, const std::string& good,
                         const std::string& strong);
