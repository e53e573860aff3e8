#pragma once

#include <cstddef>
#include <cstdint>

// The bulk loops behind CRC-32 and Adler-32, portable and processor-specific. Internal to the
// library; tests compare each fast loop with the portable one.
namespace crypto_detail {

// Update the running CRC-32 register (before the final complement).
uint32_t Crc32UpdatePortable(uint32_t crc, const uint8_t* data, size_t length);
uint32_t Crc32UpdateClmul(uint32_t crc, const uint8_t* data, size_t length);

// Update the Adler-32 value (s2 << 16 | s1).
uint32_t Adler32UpdatePortable(uint32_t adler, const uint8_t* data, size_t length);
uint32_t Adler32UpdateSsse3(uint32_t adler, const uint8_t* data, size_t length);

} // namespace crypto_detail
