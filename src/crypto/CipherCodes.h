#pragma once

#include <cstddef>
#include <cstdint>

// Result codes of the block ciphers, their modes and the password-list primitives.
inline constexpr int32_t kCipherOk = 0;
inline constexpr int32_t kCipherBadKeySize = -1; // key size not 128, 192 or 256 bits
inline constexpr int32_t kCipherNoData = -6;     // absent buffer with a non-zero length

// Overwrites secrets so that the compiler cannot leave the stores out.
void WipeBytes(void* data, size_t size);
