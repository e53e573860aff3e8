#pragma once

#include "crypto/HashTypes.h"

// RIPEMD-160 (ISO/IEC 10118-3) with the streaming operations of every block hash: Start; Feed (at
// most 65,535 bytes a call) or FeedLong; one of FinishBits, FinishDigest or Finish. A finish leaves
// the context all zero.

using TRipemd160Digest = std::array<uint8_t, 20>;

void Ripemd160Start(THashContext& context);
void Ripemd160Feed(THashContext& context, const void* data, uint16_t length);
void Ripemd160FeedLong(THashContext& context, const void* data, int32_t length);
// bitCount 1 to 7: the top bitCount bits of lastBits end the message; other counts add no bits.
void Ripemd160FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                         int32_t bitCount);
void Ripemd160FinishDigest(THashContext& context, THashDigest& digest);
void Ripemd160Finish(THashContext& context, TRipemd160Digest& digest);

extern const THashDescriptor kRipemd160Descriptor;
