/*
 * Computes MD5 by giving the shared block hash engine a compression routine and a constant spec.
 * The public operations are thin calls that pass kMd5Spec on, so buffering, padding and the length
 * field are the engine's work, while Md5Blocks sees whole 64-byte blocks. The caller's
 * THashContext carries the state from the start, through the feeds, to one finish. The descriptor
 * at the end offers the same operations to code that takes its hash at run time, such as
 * DeriveKeyPbkdf2.
 */
#include "crypto/Md5.h"

#include "crypto/BlockHashEngine.h"
#include "crypto/HashKernels.h"
#include "crypto/HashRegistry.h"

using namespace crypto_detail;

namespace {

constexpr uint32_t kMd5Sines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// One row for each round of 16 steps, one column for the step number mod 4: step 17 takes row 1,
// column 1 and rotates by 9.
constexpr int kMd5Shifts[4][4] = {
    {7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

void Md5Blocks(TBlockHashContext& c, const uint8_t* blocks, size_t count) {
    uint32_t* h = c.state.w32;
    // The state stays in locals across all blocks and is stored once after the loop, so a count of
    // 0 leaves it unchanged.
    uint32_t a = h[0], b = h[1], cc = h[2], d = h[3];
    for (; count > 0; --count, blocks += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = LoadLittle32(blocks + 4 * i);
        uint32_t s[4] = {a, b, cc, d};
        // s rotates by position: at step i, a is s[-i], b s[1-i], c s[2-i], d s[3-i] (mod 4).
#pragma GCC unroll 64
        for (int i = 0; i < 64; ++i) {
            // At step 1, va is s[3] and vb is s[0], the word step 0 has just written. The added 64
            // keeps the index from going negative, and as a multiple of 4 it does not alter the
            // result.
            uint32_t& va = s[(64 - i) & 3];
            uint32_t vb = s[(65 - i) & 3], vc = s[(66 - i) & 3], vd = s[(67 - i) & 3];
            uint32_t f;
            int word;
            if (i < 16) {
                f = vd ^ (vb & (vc ^ vd));
                word = i;
            } else if (i < 32) {
                f = (vb & vd) + (vc & ~vd); // disjoint bits: + is |, and b enters late
                // Step 16 reads word 1 and step 17 word 6; as 5 is odd, the 16 steps of the round
                // use each word once.
                word = (1 + 5 * i) & 15;
            } else if (i < 48) {
                f = vb ^ vc ^ vd;
                word = (5 + 3 * i) & 15;
            } else {
                f = vc ^ (vb | ~vd);
                word = (7 * i) & 15;
            }
            va = vb + Rotl32(va + f + x[word] + kMd5Sines[i], kMd5Shifts[i / 16][i & 3]);
        }
        // The values the block started from are added back, and the sums are the start of the next
        // block.
        a += s[0];
        b += s[1];
        cc += s[2];
        d += s[3];
    }
    h[0] = a;
    h[1] = b;
    h[2] = cc;
    h[3] = d;
}

TCompressBlocks Md5Kernel() {
    return Md5Blocks;
}

constexpr uint32_t kMd5Oid[] = {1, 2, 840, 113549, 2, 5};

constexpr uint32_t kMd5Initial[] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};

constexpr BlockHashSpec kMd5Spec = {64, false,       LengthField::Little64, DigestOrder::Little32,
                                    16, kMd5Initial, sizeof kMd5Initial,    Md5Kernel};

} // namespace

void Md5Start(THashContext& context) {
    StartBlockHash(context, kMd5Spec);
}

void Md5Feed(THashContext& context, const void* data, uint16_t length) {
    FeedBlockHash(context, kMd5Spec, data, length);
}

void Md5FeedLong(THashContext& context, const void* data, int32_t length) {
    FeedBlockHash(context, kMd5Spec, data, length);
}

void Md5FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits, int32_t bitCount) {
    FinishBlockHash(context, kMd5Spec, digest, lastBits, bitCount);
}

// A bitCount of 0 ends the message on a byte boundary, so lastBits adds nothing.
void Md5FinishDigest(THashContext& context, THashDigest& digest) {
    FinishBlockHash(context, kMd5Spec, digest, 0, 0);
}

void Md5Finish(THashContext& context, TMd5Digest& digest) {
    FinishBlockHashTyped(context, kMd5Spec, digest);
}

constinit const THashDescriptor kMd5Descriptor = MakeHashDescriptor(
    kHashIdMd5, "MD5", 64, 16, Md5Start, Md5FeedLong, Md5FinishDigest, Md5FinishBits, kMd5Oid);
