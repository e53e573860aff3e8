/*
 * Supplies the MD4 block function and the constant spec that describes the hash to the shared
 * block-hash engine. The public functions pass the caller's context and that spec to the engine,
 * so they differ only in the length type, the trailing bits and the digest type. The chaining
 * words live in the context between calls.
 */
#include "crypto/Md4.h"

#include "crypto/BlockHashEngine.h"
#include "crypto/HashRegistry.h"

using namespace crypto_detail;

namespace {

// The three rounds written out, so every word index and rotation is a constant and the four
// chaining words stay in registers. The majority of round 2 is (b & c) + (d & (b ^ c)): the two
// terms share no bit, so the sum equals the "or" and the additions can be regrouped.
#define MD4_R1(a, b, c, d, k, r) a = Rotl32(a + x[k] + (d ^ (b & (c ^ d))), r)
#define MD4_R2(a, b, c, d, k, r) a = Rotl32(a + x[k] + 0x5A827999 + (b & c) + (d & (b ^ c)), r)
#define MD4_R3(a, b, c, d, k, r) a = Rotl32(a + x[k] + 0x6ED9EBA1 + (b ^ c ^ d), r)

void Md4Blocks(TBlockHashContext& context, const uint8_t* blocks, size_t count) {
    uint32_t* h = context.state.w32;
    uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
    for (; count > 0; --count, blocks += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = LoadLittle32(blocks + 4 * i);
        // Kept because each block's result is added to the chaining values it started from.
        const uint32_t a0 = a, b0 = b, c0 = c, d0 = d;
#pragma GCC unroll 4
        // Each step updates one word and the names rotate by one, so after four steps they are
        // back in their first roles.
        for (int k = 0; k < 16; k += 4) {
            MD4_R1(a, b, c, d, k, 3);
            MD4_R1(d, a, b, c, k + 1, 7);
            MD4_R1(c, d, a, b, k + 2, 11);
            MD4_R1(b, c, d, a, k + 3, 19);
        }
#pragma GCC unroll 4
        // Reads the words column by column: 0, 4, 8, 12, then 1, 5, 9, 13.
        for (int k = 0; k < 4; ++k) {
            MD4_R2(a, b, c, d, k, 3);
            MD4_R2(d, a, b, c, k + 4, 5);
            MD4_R2(c, d, a, b, k + 8, 9);
            MD4_R2(b, c, d, a, k + 12, 13);
        }
#pragma GCC unroll 4
        // The order 0, 2, 1, 3 matters: it gives the words 0, 8, 4, 12, then 2, 10, 6, 14.
        for (int k : {0, 2, 1, 3}) {
            MD4_R3(a, b, c, d, k, 3);
            MD4_R3(d, a, b, c, k + 8, 9);
            MD4_R3(c, d, a, b, k + 4, 11);
            MD4_R3(b, c, d, a, k + 12, 15);
        }
        a += a0, b += b0, c += c0, d += d0;
    }
    h[0] = a, h[1] = b, h[2] = c, h[3] = d;
}

#undef MD4_R1
#undef MD4_R2
#undef MD4_R3

TCompressBlocks Md4Kernel() {
    return Md4Blocks;
}

constexpr uint32_t kMd4Oid[] = {1, 2, 840, 113549, 2, 4};

constexpr uint32_t kMd4Initial[] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

constexpr BlockHashSpec kMd4Spec = {64, false,       LengthField::Little64, DigestOrder::Little32,
                                    16, kMd4Initial, sizeof kMd4Initial,    Md4Kernel};

} // namespace

void Md4Start(THashContext& context) {
    StartBlockHash(context, kMd4Spec);
}

void Md4Feed(THashContext& context, const void* data, uint16_t length) {
    FeedBlockHash(context, kMd4Spec, data, length);
}

void Md4FeedLong(THashContext& context, const void* data, int32_t length) {
    FeedBlockHash(context, kMd4Spec, data, length);
}

void Md4FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits, int32_t bitCount) {
    FinishBlockHash(context, kMd4Spec, digest, lastBits, bitCount);
}

// A bit count of 0 ends the message on a whole byte.
void Md4FinishDigest(THashContext& context, THashDigest& digest) {
    FinishBlockHash(context, kMd4Spec, digest, 0, 0);
}

void Md4Finish(THashContext& context, TMd4Digest& digest) {
    FinishBlockHashTyped(context, kMd4Spec, digest);
}

// Md4FeedLong is registered because its int32_t length matches THashFeedProc; Md4Feed does not.
constinit const THashDescriptor kMd4Descriptor = MakeHashDescriptor(
    kHashIdMd4, "MD4", 64, 16, Md4Start, Md4FeedLong, Md4FinishDigest, Md4FinishBits, kMd4Oid);
