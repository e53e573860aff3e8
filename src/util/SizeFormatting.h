#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Short texts for sizes, durations and attribute bits. Numbers arrive as decimal text, the way
// listing columns and grid cells hold them; text that is not an unsigned 64-bit number comes back
// unchanged.

// Byte-unit modes of the "multiple-byte unit" setting.
inline constexpr int kByteUnitBinary = 0;  // multiples of 1024
inline constexpr int kByteUnitDecimal = 1; // multiples of 1000
inline constexpr int kByteUnitExact = 2;   // the digits unchanged

// Attribute bits of the found lists. On Linux: read-only means the user may not write to the item,
// hidden a dot name, directory a real folder, archive a regular file, reparse point a link.
inline constexpr uint32_t kAttrReadOnly = 1;
inline constexpr uint32_t kAttrHidden = 2;
inline constexpr uint32_t kAttrSystem = 4;
inline constexpr uint32_t kAttrVolume = 8;
inline constexpr uint32_t kAttrDirectory = 16;
inline constexpr uint32_t kAttrArchive = 32;
inline constexpr uint32_t kAttrReparsePoint = 1024;
inline constexpr uint32_t kAttrAll = 511;

// Digits only, at most 18446744073709551615.
std::optional<uint64_t> ParseUnsigned64(const std::string& digits);

std::string FormatByteSize(const std::string& digits, int mode);
std::string FormatDuration(const std::string& milliseconds);
std::string AttributesToLetters(uint32_t attributes);
