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

// The S-box applied bit-sliced: bit i of the four words forms one 4-bit input (word 0 lowest).
void ApplySbox(int box, uint32_t x[4]) {
    uint32_t y[4] = {0, 0, 0, 0};
    const uint8_t* table = kSboxes[box];
    for (int bit = 0; bit < 32; ++bit) {
        const unsigned in = ((x[0] >> bit) & 1) | (((x[1] >> bit) & 1) << 1) |
                            (((x[2] >> bit) & 1) << 2) | (((x[3] >> bit) & 1) << 3);
        const unsigned out = table[in];
        for (int w = 0; w < 4; ++w)
            y[w] |= static_cast<uint32_t>((out >> w) & 1) << bit;
    }
    std::memcpy(x, y, sizeof y);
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
    for (int round = 0; round < 32; ++round) {
        for (int i = 0; i < 4; ++i)
            x[i] ^= context.subkeys[round][i];
        ApplySbox(round & 7, x);
        if (round < 31)
            LinearTransform(x);
        else
            for (int i = 0; i < 4; ++i)
                x[i] ^= context.subkeys[32][i];
    }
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
