#pragma once

#include "crypto/HashTypes.h"

// SHA-1 (FIPS 180-4) with the streaming operations of every block hash: Start; Feed (at most
// 65,535 bytes a call) or FeedLong; one of FinishBits, FinishDigest or Finish. A finish leaves
// the context all zero.

using TSha1Digest = std::array<uint8_t, 20>;

void Sha1Start(THashContext& context);
void Sha1Feed(THashContext& context, const void* data, uint16_t length);
void Sha1FeedLong(THashContext& context, const void* data, int32_t length);
// bitCount 1 to 7: the top bitCount bits of lastBits end the message; other counts add no bits.
void Sha1FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits, int32_t bitCount);
void Sha1FinishDigest(THashContext& context, THashDigest& digest);
void Sha1Finish(THashContext& context, TSha1Digest& digest);

extern const THashDescriptor kSha1Descriptor;
