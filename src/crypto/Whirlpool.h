#pragma once

#include "crypto/HashTypes.h"

// Whirlpool (ISO/IEC 10118-3:2004, the final version), with a 128-bit message bit count, with the
// streaming operations of every block hash: Start; Feed (at most 65,535 bytes a call) or FeedLong;
// one of FinishBits, FinishDigest or Finish. A finish leaves the context all zero.

using TWhirlpoolDigest = std::array<uint8_t, 64>;

void WhirlpoolStart(THashContext& context);
void WhirlpoolFeed(THashContext& context, const void* data, uint16_t length);
void WhirlpoolFeedLong(THashContext& context, const void* data, int32_t length);
// bitCount 1 to 7: the top bitCount bits of lastBits end the message; other counts add no bits.
void WhirlpoolFinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                         int32_t bitCount);
void WhirlpoolFinishDigest(THashContext& context, THashDigest& digest);
void WhirlpoolFinish(THashContext& context, TWhirlpoolDigest& digest);

extern const THashDescriptor kWhirlpoolDescriptor;
