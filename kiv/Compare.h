#pragma once

#include "KivCommon.h"

#include <cstdint>
#include <string>

// COMPARE: two regular files byte by byte.
namespace kiv {

struct Comparison {
    bool readable = false; // both are regular files read to their ends
    bool equal = false;
    uint64_t sizeA = 0, sizeB = 0;
    uint64_t firstDifference = 0; // offset of the first byte that differs (or the shorter size)
    std::string error;
};

Comparison CompareFiles(const std::string& a, const std::string& b);

// 0 equal, 1 different, 2 when a file cannot be read, 7 for a wrong count of arguments.
int RunCompare(const Args& args, Streams& streams);

} // namespace kiv
