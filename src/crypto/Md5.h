#pragma once

#include "crypto/HashTypes.h"

// MD5 (RFC 1321) with the streaming operations of every block hash: Start; Feed (at most 65,535
// bytes a call) or FeedLong; one of FinishBits, FinishDigest or Finish. A finish leaves the context
// all zero.

using TMd5Digest = std::array<uint8_t, 16>;

void Md5Start(THashContext& context);
void Md5Feed(THashContext& context, const void* data, uint16_t length);
void Md5FeedLong(THashContext& context, const void* data, int32_t length);
// bitCount 1 to 7: the top bitCount bits of lastBits end the message; other counts add no bits.
void Md5FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits, int32_t bitCount);
void Md5FinishDigest(THashContext& context, THashDigest& digest);
void Md5Finish(THashContext& context, TMd5Digest& digest);

extern const THashDescriptor kMd5Descriptor;
