#include "crypto/Md4.h"

#include "crypto/BlockHashEngine.h"
#include "crypto/HashRegistry.h"

using namespace crypto_detail;

namespace {

constexpr int kMd4Shifts[3][4] = {{3, 7, 11, 19}, {3, 5, 9, 13}, {3, 9, 11, 15}};
constexpr int kMd4Round2Words[16] = {0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15};
constexpr int kMd4Round3Words[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};

void Md4Blocks(TBlockHashContext& c, const uint8_t* blocks, size_t count) {
    uint32_t* h = c.state.w32;
    for (; count > 0; --count, blocks += 64) {
        uint32_t x[16];
        for (int i = 0; i < 16; ++i)
            x[i] = LoadLittle32(blocks + 4 * i);
        uint32_t s[4] = {h[0], h[1], h[2], h[3]};
#pragma GCC unroll 48
        for (int i = 0; i < 48; ++i) {
            uint32_t& va = s[(48 - i) & 3];
            uint32_t vb = s[(49 - i) & 3], vc = s[(50 - i) & 3], vd = s[(51 - i) & 3];
            uint32_t f;
            if (i < 16)
                f = (vd ^ (vb & (vc ^ vd))) + x[i];
            else if (i < 32)
                f = ((vb & vc) | (vd & (vb | vc))) + x[kMd4Round2Words[i - 16]] + 0x5A827999;
            else
                f = (vb ^ vc ^ vd) + x[kMd4Round3Words[i - 32]] + 0x6ED9EBA1;
            va = Rotl32(va + f, kMd4Shifts[i / 16][i & 3]);
        }
        for (int i = 0; i < 4; ++i)
            h[i] += s[i];
    }
}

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

void Md4FinishDigest(THashContext& context, THashDigest& digest) {
    FinishBlockHash(context, kMd4Spec, digest, 0, 0);
}

void Md4Finish(THashContext& context, TMd4Digest& digest) {
    FinishBlockHashTyped(context, kMd4Spec, digest);
}

constinit const THashDescriptor kMd4Descriptor = MakeHashDescriptor(
    kHashIdMd4, "MD4", 64, 16, Md4Start, Md4FeedLong, Md4FinishDigest, Md4FinishBits, kMd4Oid);
