#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace testing_support {

// count bytes of repeatable pseudo-random data: the same seed gives the same bytes.
inline std::string RandomBytes(size_t count, uint32_t seed) {
    std::mt19937 gen(seed);
    std::string s(count, '\0');
    for (auto& ch : s)
        ch = static_cast<char>(gen());
    return s;
}

} // namespace testing_support
