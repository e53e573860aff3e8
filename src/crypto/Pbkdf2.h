#pragma once

#include "crypto/HashTypes.h"

#include <cstdint>

// PBKDF2 (RFC 8018) with HMAC over a registered hash.
inline constexpr int32_t kPbkdf2Ok = 0;
inline constexpr int32_t kPbkdf2NoDescriptor = 1;
inline constexpr int32_t kPbkdf2NoDigestLength = 2;
inline constexpr int32_t kPbkdf2AbsentBuffer = 4; // password, salt or output absent with a length
inline constexpr int32_t kPbkdf2TooFewIterations = 5; // fewer than 1 would give an all-zero key

// Fills out with outLength derived bytes. On any code but kPbkdf2Ok out is not touched.
int32_t DeriveKeyPbkdf2(const THashDescriptor* desc, const void* password, uint16_t passwordLength,
                        const void* salt, int32_t saltLength, int32_t iterations, void* out,
                        int32_t outLength);
