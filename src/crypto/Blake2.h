#pragma once

#include "crypto/HashTypes.h"

// BLAKE2s and BLAKE2b (RFC 7693), optionally keyed, with a digest of 1 to 32 (BLAKE2s) or 1 to
// 64 (BLAKE2b) bytes. Not in the hash registry. The context is not cleared by the finish.

using TBlake2sDigest = std::array<uint8_t, 32>;
using TBlake2bDigest = std::array<uint8_t, 64>;

// -1 when digestLength is 0 or above 32, or keyLength above 32 (the context must not be fed
// then); else 0.
int32_t Blake2sStart(THashContext& context, const void* key, uint16_t keyLength,
                     uint16_t digestLength);
// A length of 0 or below feeds nothing.
void Blake2sFeed(THashContext& context, const void* data, int32_t length);
// Zeroes digest, then writes the digest-length bytes of the result.
void Blake2sFinish(THashContext& context, TBlake2sDigest& digest);

// The same with the bounds 64.
int32_t Blake2bStart(THashContext& context, const void* key, uint16_t keyLength,
                     uint16_t digestLength);
void Blake2bFeed(THashContext& context, const void* data, int32_t length);
void Blake2bFinish(THashContext& context, TBlake2bDigest& digest);
