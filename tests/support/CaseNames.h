#pragma once

#include <cctype>
#include <gtest/gtest.h>
#include <string>

namespace testing_support {

// A parameterised case's test name from its words ("word in a byte line" gives
// "word_in_a_byte_line"), the same in every build. Case has a `const char* what`.
template <typename Case> std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
    std::string name;
    for (const char* c = info.param.what; *c; ++c)
        name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
    return name;
}

} // namespace testing_support
