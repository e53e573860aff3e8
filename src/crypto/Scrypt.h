#pragma once

#include <cstdint>

// scrypt (RFC 7914): PBKDF2-HMAC-SHA-256 around the memory-hard ROMix of Salsa20/8.
inline constexpr int32_t kScryptOk = 0;
inline constexpr int32_t kScryptBadParameters = 1; // N not a power of two above 1, r or p zero
inline constexpr int32_t kScryptNoMemory = 2;

// Fills out with outLength derived bytes; the work memory is 128 * r * N bytes.
int32_t DeriveKeyScrypt(const void* password, uint16_t passwordLength, const void* salt,
                        int32_t saltLength, uint64_t n, uint32_t r, uint32_t p, void* out,
                        int32_t outLength);
