#pragma once

#include "crypto/HashTypes.h"

// SHA-256 (FIPS 180-4) with the streaming operations of every block hash: Start; Feed (at most
// 65,535 bytes a call) or FeedLong; one of FinishBits, FinishDigest or Finish. A finish leaves
// the context all zero.

using TSha256Digest = std::array<uint8_t, 32>;

void Sha256Start(THashContext& context);
void Sha256Feed(THashContext& context, const void* data, uint16_t length);
void Sha256FeedLong(THashContext& context, const void* data, int32_t length);
// bitCount 1 to 7: the top bitCount bits of lastBits end the message; other counts add no bits.
void Sha256FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                      int32_t bitCount);
void Sha256FinishDigest(THashContext& context, THashDigest& digest);
void Sha256Finish(THashContext& context, TSha256Digest& digest);

extern const THashDescriptor kSha256Descriptor;
