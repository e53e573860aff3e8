/*
 * Computes SHA-1 by pairing a compression function with the shared block hash engine. The public
 * functions hold no logic of their own: each passes the caller's context and kSha1Spec to the
 * engine, which gets the compression function through Sha1Kernel. All progress lives in the
 * context, so a message is one start, its feeds in order, then one finish.
 */
#include "crypto/Sha1.h"

#include "crypto/BlockHashEngine.h"
#include "crypto/CpuFeatures.h"
#include "crypto/HashKernels.h"
#include "crypto/HashRegistry.h"

#include <cstring>

using namespace crypto_detail;

namespace crypto_detail {

void Sha1BlocksPortable(TBlockHashContext& c, const uint8_t* blocks, size_t count) {
    uint32_t* h = c.state.w32;
    for (; count > 0; --count, blocks += 64) {
        uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = LoadBig32(blocks + 4 * i);
        uint32_t a = h[0], b = h[1], cc = h[2], d = h[3], e = h[4];
        // Does one round on the captured variables. The caller's f is evaluated before the call,
        // so it sees the values from before they shift along.
        auto step = [&](int t, uint32_t f, uint32_t k) {
            uint32_t wt;
            if (t < 16) {
                wt = w[t];
            } else {
                // The 16 words form a ring: adding 13, 8, 2 and 0 modulo 16 reaches back 3, 8, 14
                // and 16 words. For t = 16 this reads w[13], w[8], w[2] and w[0], then overwrites
                // w[0], which no later round needs.
                wt = Rotl32(w[(t + 13) & 15] ^ w[(t + 8) & 15] ^ w[(t + 2) & 15] ^ w[t & 15], 1);
                w[t & 15] = wt;
            }
            uint32_t temp = Rotl32(a, 5) + f + e + k + wt;
            e = d;
            d = cc;
            cc = Rotl32(b, 30);
            b = a;
            a = temp;
        };
#pragma GCC unroll 20
        // Takes the bit of cc where b is 1 and the bit of d where b is 0.
        for (int t = 0; t < 20; ++t)
            step(t, d ^ (b & (cc ^ d)), 0x5A827999);
#pragma GCC unroll 20
        for (int t = 20; t < 40; ++t)
            step(t, b ^ cc ^ d, 0x6ED9EBA1);
#pragma GCC unroll 20
        // Bitwise majority: b = 1, cc = 0, d = 1 gives 0 | (1 & 1) = 1.
        for (int t = 40; t < 60; ++t)
            step(t, (b & cc) | (d & (b | cc)), 0x8F1BBCDC);
#pragma GCC unroll 20
        for (int t = 60; t < 80; ++t)
            step(t, b ^ cc ^ d, 0xCA62C1D6);
        h[0] += a;
        h[1] += b;
        h[2] += cc;
        h[3] += d;
        h[4] += e;
    }
}

} // namespace crypto_detail

namespace {

TCompressBlocks Sha1Kernel() {
    static const TCompressBlocks kernel =
        GetCpuFeatures().sha && GetCpuFeatures().sse41 ? Sha1BlocksShaNi : Sha1BlocksPortable;
    return kernel;
}

constexpr uint32_t kSha1Oid[] = {1, 3, 14, 3, 2, 26};

constexpr uint32_t kSha1Initial[] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};

// Holds the function Sha1Kernel rather than its result, since the processor is known only at run
// time and the spec is a compile-time constant.
constexpr BlockHashSpec kSha1Spec = {64, false,        LengthField::Big64,  DigestOrder::Big32,
                                     20, kSha1Initial, sizeof kSha1Initial, Sha1Kernel};

} // namespace

void Sha1Start(THashContext& context) {
    StartBlockHash(context, kSha1Spec);
}

void Sha1Feed(THashContext& context, const void* data, uint16_t length) {
    FeedBlockHash(context, kSha1Spec, data, length);
}

void Sha1FeedLong(THashContext& context, const void* data, int32_t length) {
    FeedBlockHash(context, kSha1Spec, data, length);
}

void Sha1FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                    int32_t bitCount) {
    FinishBlockHash(context, kSha1Spec, digest, lastBits, bitCount);
}

void Sha1FinishDigest(THashContext& context, THashDigest& digest) {
    FinishBlockHash(context, kSha1Spec, digest, 0, 0);
}

void Sha1Finish(THashContext& context, TSha1Digest& digest) {
    FinishBlockHashTyped(context, kSha1Spec, digest);
}

constinit const THashDescriptor kSha1Descriptor =
    MakeHashDescriptor(kHashIdSha1, "SHA1", 64, 20, Sha1Start, Sha1FeedLong, Sha1FinishDigest,
                       Sha1FinishBits, kSha1Oid);
