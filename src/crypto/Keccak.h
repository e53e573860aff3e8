#pragma once

#include "crypto/HashTypes.h"

// The Keccak sponge of FIPS 202 under SHA-3 and SHAKE. Every operation returns a code:
// 0 success; 1 bad use (unknown variant, data after a partial byte or after the finish, an output
// length that is not a multiple of 8, or an earlier error, which the context keeps); 2 a plain
// finish of a SHAKE variant, which has no fixed output length (nothing is written).

inline constexpr int32_t kKeccakSuccess = 0;
inline constexpr int32_t kKeccakBadUse = 1;
inline constexpr int32_t kKeccakNoFixedLength = 2;

enum KeccakVariant : int32_t {
    kKeccakSha3_224 = 0,
    kKeccakSha3_256 = 1,
    kKeccakSha3_384 = 2,
    kKeccakSha3_512 = 3,
    kKeccakShake128 = 4,
    kKeccakShake256 = 5,
};

int32_t KeccakStart(THashContext& context, int32_t variant);
// Absorbs length bytes (any length up to the largest int32_t).
int32_t KeccakFeed(THashContext& context, const void* data, int32_t length);
// Squeezes the variant's fixed output length into digest.
int32_t KeccakFinish(THashContext& context, void* digest);
// Ends the message with the top (bitCount mod 8) bits of lastBits, most significant first, and
// squeezes outputBits bits into digest.
int32_t KeccakFinishBits(THashContext& context, uint8_t lastBits, int32_t bitCount, void* digest,
                         int32_t outputBits);

// SHA3-256 and SHA3-512 with the block-hash operations, passing the sponge's code back.
using TSha3_256Digest = std::array<uint8_t, 32>;
using TSha3_512Digest = std::array<uint8_t, 64>;

int32_t Sha3_256Start(THashContext& context);
int32_t Sha3_256Feed(THashContext& context, const void* data, uint16_t length);
int32_t Sha3_256FeedLong(THashContext& context, const void* data, int32_t length);
// Fills all 64 bytes of digest with sponge output; the first 32 are the SHA3-256 digest.
int32_t Sha3_256FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                           int32_t bitCount);
int32_t Sha3_256FinishDigest(THashContext& context, THashDigest& digest);
int32_t Sha3_256Finish(THashContext& context, TSha3_256Digest& digest);

int32_t Sha3_512Start(THashContext& context);
int32_t Sha3_512Feed(THashContext& context, const void* data, uint16_t length);
int32_t Sha3_512FeedLong(THashContext& context, const void* data, int32_t length);
int32_t Sha3_512FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                           int32_t bitCount);
int32_t Sha3_512FinishDigest(THashContext& context, THashDigest& digest);
int32_t Sha3_512Finish(THashContext& context, TSha3_512Digest& digest);

extern const THashDescriptor kSha3_256Descriptor;
extern const THashDescriptor kSha3_512Descriptor;
