/*
 * Turns decimal text and attribute bits into short display texts. Sizes and durations first pass
 * through ParseUnsigned64, and when it yields nothing the input text is returned untouched. The
 * arithmetic is all on integers, so fractions are cut rather than rounded, and no state is kept
 * between calls.
 */
#include "util/SizeFormatting.h"

#include <limits>

std::optional<uint64_t> ParseUnsigned64(const std::string& digits) {
    if (digits.empty()) return std::nullopt;
    constexpr uint64_t kMax = std::numeric_limits<uint64_t>::max();
    uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        uint64_t digit = static_cast<uint64_t>(c - '0');
        // Tested before multiplying, since unsigned overflow would wrap silently: after
        // 1844674407370955161 a final 5 still fits, while a 6 is refused.
        if (value > (kMax - digit) / 10) return std::nullopt;
        value = value * 10 + digit;
    }
    return value;
}

std::string FormatByteSize(const std::string& digits, int mode) {
    uint64_t base;
    if (mode == kByteUnitBinary)
        base = 1024;
    else if (mode == kByteUnitDecimal)
        base = 1000;
    else
        return digits;
    std::optional<uint64_t> size = ParseUnsigned64(digits);
    if (!size) return digits;
    uint64_t n = *size;
    if (n < base) return digits + " B";
    // There is no unit above TB: the number before it may pass the base.
    static const char* const kUnits[] = {" KB", " MB", " GB", " TB"};
    uint64_t divisor = base;
    int unit = 0;
    // Stops at TB, or once the number before the unit is below base: 1048575 in binary mode stays
    // at KB and gives 1023.9 KB.
    while (unit < 3 && n / divisor >= base) {
        divisor *= base;
        ++unit;
    }
    // The remainder is below base^4 (at most 2^40), so ten times it cannot overflow.
    uint64_t tenth = (n % divisor) * 10 / divisor;
    return std::to_string(n / divisor) + "." + std::to_string(tenth) + kUnits[unit];
}

std::string FormatDuration(const std::string& milliseconds) {
    std::optional<uint64_t> value = ParseUnsigned64(milliseconds);
    if (!value) return milliseconds;
    uint64_t n = *value;
    if (n < 1000) return milliseconds + " ms";
    // 59999 gives 59.9 s. From 60000 on the fraction is dropped, so 61500 gives 1 m 1 s, and
    // minutes are not carried into hours.
    if (n < 60000) return std::to_string(n / 1000) + "." + std::to_string(n % 1000 / 100) + " s";
    uint64_t seconds = n / 1000;
    return std::to_string(seconds / 60) + " m " + std::to_string(seconds % 60) + " s";
}

std::string AttributesToLetters(uint32_t attributes) {
    std::string letters;
    if (attributes & kAttrReadOnly) letters += 'R';
    if (attributes & kAttrHidden) letters += 'H';
    if (attributes & kAttrSystem) letters += 'S';
    if (attributes & kAttrVolume) letters += 'V';
    if (attributes & kAttrDirectory) letters += 'D';
    if (attributes & kAttrArchive) letters += 'A';
    return letters;
}
