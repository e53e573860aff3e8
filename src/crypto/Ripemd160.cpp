/*
 * Computes RIPEMD-160 by giving the shared block hash engine a compression routine, an initial
 * state and a spec. Ripemd160Blocks runs two lines of 80 steps over the same 16 message words and
 * joins them at the end of each block. The public operations only pass the spec on; the state
 * lives in the caller's context, which goes through a start, its feeds and one finish. The
 * descriptor carries the same operations to callers that take their hash at run time.
 */
#include "crypto/Ripemd160.h"

#include "crypto/BlockHashEngine.h"
#include "crypto/HashRegistry.h"

using namespace crypto_detail;

namespace {

// Message word and rotation of each of the 80 steps, left line then right line.
constexpr int kLeftWords[80] = {0, 1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12, 13, 14, 15,
                                7, 4,  13, 1,  10, 6,  15, 3,  12, 0, 9,  5,  2,  14, 11, 8,
                                3, 10, 14, 4,  9,  15, 8,  1,  2,  7, 0,  6,  13, 11, 5,  12,
                                1, 9,  11, 10, 0,  8,  12, 4,  13, 3, 7,  15, 14, 5,  6,  2,
                                4, 0,  5,  9,  7,  12, 2,  10, 14, 1, 3,  8,  11, 6,  15, 13};
// Each run of 16 entries names every message word once, in another order than the left line's run,
// so the lines meet the same words at different steps.
constexpr int kRightWords[80] = {5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12,
                                 6,  11, 3,  7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,
                                 15, 5,  1,  3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13,
                                 8,  6,  4,  1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14,
                                 12, 15, 10, 4, 1, 5,  8,  7,  6,  2,  13, 14, 0,  3,  9,  11};
// Indexed by step and not by message word: left step 17 takes word 4 and rotates by 6.
constexpr int kLeftShifts[80] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,
                                 7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12,
                                 11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,
                                 11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12,
                                 9,  15, 5,  11, 6,  8,  13, 12, 5,  12, 13, 14, 11, 8,  5,  6};
constexpr int kRightShifts[80] = {8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,
                                  9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11,
                                  9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,
                                  15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8,
                                  8,  5,  12, 9,  12, 5,  14, 6,  8,  13, 6,  5,  15, 13, 11, 11};
constexpr uint32_t kLeftConstants[5] = {0x00000000, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC, 0xA953FD4E};
// One constant for each round of 16 steps. The zero stands in the last round here and in the first
// on the left.
constexpr uint32_t kRightConstants[5] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0x7A6D76E9,
                                         0x00000000};

// The five boolean functions; the right line uses them in reverse order.
inline uint32_t Mix(int round, uint32_t x, uint32_t y, uint32_t z) {
    switch (round) {
    case 0:
        return x ^ y ^ z;
    case 1:
        // Selects bit by bit: y where x is 1, z where x is 0. Case 3 does the same with z as the
        // selector, taking x where z is 1 and y where it is 0.
        return z ^ (x & (y ^ z));
    case 2:
        return (x | ~y) ^ z;
    case 3:
        return y ^ (z & (x ^ y));
    // Stands for round 4, the one value left: j / 16 runs from 0 to 4, and so does 4 - round.
    default:
        return x ^ (y | ~z);
    }
}

void Ripemd160Blocks(TBlockHashContext& c, const uint8_t* blocks, size_t count) {
    uint32_t* h = c.state.w32;
    for (; count > 0; --count, blocks += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = LoadLittle32(blocks + 4 * i);
        // Both lines start from the same state, and h is not written until both are done.
        uint32_t al = h[0], bl = h[1], cl = h[2], dl = h[3], el = h[4];
        uint32_t ar = h[0], br = h[1], cr = h[2], dr = h[3], er = h[4];
#pragma GCC unroll 80
        for (int j = 0; j < 80; ++j) {
            int round = j / 16;
            // The new word needs the old values of all five variables, so it waits in t until they
            // have moved on one place. The value of el is added after the rotation, not inside it.
            uint32_t t =
                Rotl32(al + Mix(round, bl, cl, dl) + x[kLeftWords[j]] + kLeftConstants[round],
                       kLeftShifts[j]) +
                el;
            al = el;
            el = dl;
            // This word is also rotated by 10 as it moves; the others move unchanged.
            dl = Rotl32(cl, 10);
            cl = bl;
            bl = t;
            // The function number runs backwards: in steps 0 to 15 the right line uses function 4
            // while the left uses function 0.
            t = Rotl32(ar + Mix(4 - round, br, cr, dr) + x[kRightWords[j]] + kRightConstants[round],
                       kRightShifts[j]) +
                er;
            ar = er;
            er = dr;
            dr = Rotl32(cr, 10);
            cr = br;
            br = t;
        }
        // Each new word is the sum of an old state word, one left word and one right word, each
        // taken from a different position. The new h[0] needs the old h[1], which the next line
        // overwrites, but h[4] still needs the old h[0], so the sum is held in t and stored last.
        uint32_t t = h[1] + cl + dr;
        h[1] = h[2] + dl + er;
        h[2] = h[3] + el + ar;
        h[3] = h[4] + al + br;
        h[4] = h[0] + bl + cr;
        h[0] = t;
    }
}

TCompressBlocks Ripemd160Kernel() {
    return Ripemd160Blocks;
}

constexpr uint32_t kRipemd160Oid[] = {1, 3, 36, 3, 2, 1};

// The first four words equal MD5's initial state; the fifth fills the wider state.
constexpr uint32_t kRipemd160Initial[] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476,
                                          0xC3D2E1F0};

// Block size, length field and digest order match kMd5Spec; the five state words make the digest
// 20 bytes instead of 16.
constexpr BlockHashSpec kRipemd160Spec = {64,
                                          false,
                                          LengthField::Little64,
                                          DigestOrder::Little32,
                                          20,
                                          kRipemd160Initial,
                                          sizeof kRipemd160Initial,
                                          Ripemd160Kernel};

} // namespace

void Ripemd160Start(THashContext& context) {
    StartBlockHash(context, kRipemd160Spec);
}

void Ripemd160Feed(THashContext& context, const void* data, uint16_t length) {
    FeedBlockHash(context, kRipemd160Spec, data, length);
}

void Ripemd160FeedLong(THashContext& context, const void* data, int32_t length) {
    FeedBlockHash(context, kRipemd160Spec, data, length);
}

void Ripemd160FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                         int32_t bitCount) {
    FinishBlockHash(context, kRipemd160Spec, digest, lastBits, bitCount);
}

// No bits follow the last whole byte, so both extra arguments are 0.
void Ripemd160FinishDigest(THashContext& context, THashDigest& digest) {
    FinishBlockHash(context, kRipemd160Spec, digest, 0, 0);
}

void Ripemd160Finish(THashContext& context, TRipemd160Digest& digest) {
    FinishBlockHashTyped(context, kRipemd160Spec, digest);
}

constinit const THashDescriptor kRipemd160Descriptor =
    MakeHashDescriptor(kHashIdRipemd160, "RIPEMD160", 64, 20, Ripemd160Start, Ripemd160FeedLong,
                       Ripemd160FinishDigest, Ripemd160FinishBits, kRipemd160Oid);
