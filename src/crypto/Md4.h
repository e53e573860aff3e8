#pragma once

#include "crypto/HashTypes.h"

// MD4 (RFC 1320) with the streaming operations of every block hash: Start; Feed (at most 65,535
// bytes a call) or FeedLong; one of FinishBits, FinishDigest or Finish. A finish leaves the context
// all zero.

using TMd4Digest = std::array<uint8_t, 16>;

void Md4Start(THashContext& context);
void Md4Feed(THashContext& context, const void* data, uint16_t length);
void Md4FeedLong(THashContext& context, const void* data, int32_t length);
// bitCount 1 to 7: the top bitCount bits of lastBits end the message; other counts add no bits.
void Md4FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits, int32_t bitCount);
void Md4FinishDigest(THashContext& context, THashDigest& digest);
void Md4Finish(THashContext& context, TMd4Digest& digest);

extern const THashDescriptor kMd4Descriptor;
