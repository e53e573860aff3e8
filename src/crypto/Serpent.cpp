#include "crypto/Serpent.h"

#include "crypto/CounterMode.h"

#include <cstring>

namespace {

constexpr uint8_t kSboxes[8][16] = {
    {3, 8, 15, 1, 10, 6, 5, 11, 14, 13, 4, 2, 7, 0, 9, 12},
    {15, 12, 2, 7, 9, 0, 5, 10, 1, 11, 14, 8, 6, 13, 3, 4},
    {8, 6, 7, 9, 3, 12, 10, 15, 13, 1, 14, 4, 0, 11, 5, 2},
    {0, 15, 11, 8, 12, 9, 6, 3, 13, 1, 2, 4, 10, 7, 5, 14},
    {1, 15, 8, 3, 12, 0, 11, 6, 2, 5, 4, 10, 9, 14, 7, 13},
    {15, 5, 2, 11, 4, 10, 9, 12, 0, 3, 14, 8, 13, 6, 7, 1},
    {7, 2, 12, 5, 8, 4, 6, 11, 14, 9, 1, 15, 13, 3, 10, 0},
    {1, 13, 15, 0, 14, 8, 2, 11, 7, 4, 12, 10, 9, 3, 5, 6},
};

inline uint32_t Rotl(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

// The algebraic normal form of output bit `bit` of an S-box: coefficient m says whether the
// product of the input bits set in m is part of the sum.
constexpr uint16_t AlgebraicNormalForm(int box, int bit) {
    uint8_t truth[16] = {};
    for (int in = 0; in < 16; ++in)
        truth[in] = (kSboxes[box][in] >> bit) & 1;
    for (int step = 1; step < 16; step <<= 1)
        for (int m = 0; m < 16; ++m)
            if (m & step) truth[m] ^= truth[m ^ step];
    uint16_t form = 0;
    for (int m = 0; m < 16; ++m)
        form |= static_cast<uint16_t>(truth[m] << m);
    return form;
}

template <int Box> struct SboxForms {
    static constexpr uint16_t form[4] = {AlgebraicNormalForm(Box, 0), AlgebraicNormalForm(Box, 1),
                                         AlgebraicNormalForm(Box, 2), AlgebraicNormalForm(Box, 3)};
};

// The S-box applied bit-sliced (bit i of the four words is one input, word 0 its lowest bit) as
// sums of products of the input words; the constant forms let the compiler keep only the terms
// that occur.
template <int Box> inline void ApplySbox(uint32_t x[4]) {
    uint32_t products[16];
    products[0] = ~0u;
#pragma GCC unroll 16
    for (int m = 1; m < 16; ++m) {
        const int low = m & -m;
        products[m] = products[m ^ low] & x[low == 1 ? 0 : low == 2 ? 1 : low == 4 ? 2 : 3];
    }
    uint32_t y[4];
#pragma GCC unroll 4
    for (int bit = 0; bit < 4; ++bit) {
        uint32_t sum = 0;
#pragma GCC unroll 16
        for (int m = 0; m < 16; ++m)
            if ((SboxForms<Box>::form[bit] >> m) & 1) sum ^= products[m];
        y[bit] = sum;
    }
    std::memcpy(x, y, sizeof y);
}

void ApplySbox(int box, uint32_t x[4]) {
    switch (box & 7) {
    case 0:
        ApplySbox<0>(x);
        break;
    case 1:
        ApplySbox<1>(x);
        break;
    case 2:
        ApplySbox<2>(x);
        break;
    case 3:
        ApplySbox<3>(x);
        break;
    case 4:
        ApplySbox<4>(x);
        break;
    case 5:
        ApplySbox<5>(x);
        break;
    case 6:
        ApplySbox<6>(x);
        break;
    default:
        ApplySbox<7>(x);
        break;
    }
}

void LinearTransform(uint32_t x[4]) {
    x[0] = Rotl(x[0], 13);
    x[2] = Rotl(x[2], 3);
    x[1] ^= x[0] ^ x[2];
    x[3] ^= x[2] ^ (x[0] << 3);
    x[1] = Rotl(x[1], 1);
    x[3] = Rotl(x[3], 7);
    x[0] ^= x[1] ^ x[3];
    x[2] ^= x[3] ^ (x[1] << 7);
    x[0] = Rotl(x[0], 5);
    x[2] = Rotl(x[2], 22);
}

template <int Box> inline void Round(const TSerpentContext& context, int round, uint32_t x[4]) {
    for (int i = 0; i < 4; ++i)
        x[i] ^= context.subkeys[round + Box][i];
    ApplySbox<Box>(x);
    if (round + Box < 31) LinearTransform(x);
}

inline void EightRounds(const TSerpentContext& context, int round, uint32_t x[4]) {
    Round<0>(context, round, x);
    Round<1>(context, round, x);
    Round<2>(context, round, x);
    Round<3>(context, round, x);
    Round<4>(context, round, x);
    Round<5>(context, round, x);
    Round<6>(context, round, x);
    Round<7>(context, round, x);
}

uint32_t LoadLe(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void StoreLe(uint32_t v, uint8_t* p) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

} // namespace

int32_t SerpentExpandKey(const void* key, uint16_t keyBits, TSerpentContext& context) {
    if (keyBits != 128 && keyBits != 192 && keyBits != 256) return kCipherBadKeySize;
    if (!key) return kCipherNoData;
    uint8_t padded[32] = {};
    std::memcpy(padded, key, keyBits / 8);
    if (keyBits < 256) padded[keyBits / 8] = 1; // a short key is padded with a single 1 bit
    uint32_t w[140];
    for (int i = 0; i < 8; ++i)
        w[i] = LoadLe(padded + 4 * i);
    for (int i = 8; i < 140; ++i)
        w[i] = Rotl(w[i - 8] ^ w[i - 5] ^ w[i - 3] ^ w[i - 1] ^ 0x9e3779b9u ^ uint32_t(i - 8), 11);
    for (int k = 0; k < 33; ++k) {
        uint32_t x[4] = {w[8 + 4 * k], w[9 + 4 * k], w[10 + 4 * k], w[11 + 4 * k]};
        ApplySbox((3 - k) & 7 /* (3 - k) mod 8 */, x);
        std::memcpy(context.subkeys[k], x, sizeof x);
    }
    std::memset(padded, 0, sizeof padded);
    std::memset(w, 0, sizeof w);
    context.bufferIndex = 0;
    return kCipherOk;
}

void SerpentEncryptBlock(const TSerpentContext& context, const uint8_t in[16], uint8_t out[16]) {
    uint32_t x[4];
    for (int i = 0; i < 4; ++i)
        x[i] = LoadLe(in + 4 * i);
    for (int round = 0; round < 32; round += 8) {
        EightRounds(context, round, x);
    }
    for (int i = 0; i < 4; ++i)
        x[i] ^= context.subkeys[32][i];
    for (int i = 0; i < 4; ++i)
        StoreLe(x[i], out + 4 * i);
}

int32_t SerpentCtrStart(const void* key, uint16_t keyBits, const uint8_t iv[16],
                        TSerpentContext& context) {
    const int32_t code = SerpentExpandKey(key, keyBits, context);
    if (code != kCipherOk) return code;
    std::memcpy(context.counterBlock, iv, 16);
    SerpentEncryptBlock(context, context.counterBlock, context.keyStreamBlock);
    context.bufferIndex = 0;
    return kCipherOk;
}

int32_t SerpentCtrCrypt(const void* src, void* dst, int32_t length, TSerpentContext& context) {
    return CounterModeCrypt(
        src, dst, length, context.counterBlock, context.keyStreamBlock, context.bufferIndex,
        [&context](const uint8_t* in, uint8_t* out) { SerpentEncryptBlock(context, in, out); });
}
