#pragma once

#include "crypto/HashTypes.h"

// SHA-512 (FIPS 180-4), with a 128-bit message bit count, with the streaming operations of every
// block hash: Start; Feed (at most 65,535 bytes a call) or FeedLong; one of FinishBits,
// FinishDigest or Finish. A finish leaves the context all zero.

using TSha512Digest = std::array<uint8_t, 64>;

void Sha512Start(THashContext& context);
void Sha512Feed(THashContext& context, const void* data, uint16_t length);
void Sha512FeedLong(THashContext& context, const void* data, int32_t length);
// bitCount 1 to 7: the top bitCount bits of lastBits end the message; other counts add no bits.
void Sha512FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                      int32_t bitCount);
void Sha512FinishDigest(THashContext& context, THashDigest& digest);
void Sha512Finish(THashContext& context, TSha512Digest& digest);

extern const THashDescriptor kSha512Descriptor;
