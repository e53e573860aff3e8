/*
 * Builds a Twofish key schedule, encrypts single 16-byte blocks with it and runs that as a counter
 * mode stream. The two byte permutations are computed at compile time; key expansion sends them,
 * the key words and the MDS matrix through the same byte path twice, once for the 40 subkeys and
 * once for the four lookup tables. Block encryption then needs only lookups, additions, rotations
 * and XORs, and leaves the context unchanged. A stream must begin with TwofishCtrStart, because
 * key expansion alone fills neither the counter block nor the key stream block.
 */
#include "crypto/Twofish.h"

#include "crypto/CounterMode.h"

#include <array>
#include <cstring>

namespace {

// The 4-bit permutations from which q0 and q1 are built.
constexpr uint8_t kQ0Nibbles[4][16] = {
    {0x8, 0x1, 0x7, 0xD, 0x6, 0xF, 0x3, 0x2, 0x0, 0xB, 0x5, 0x9, 0xE, 0xC, 0xA, 0x4},
    {0xE, 0xC, 0xB, 0x8, 0x1, 0x2, 0x3, 0x5, 0xF, 0x4, 0xA, 0x6, 0x7, 0x0, 0x9, 0xD},
    {0xB, 0xA, 0x5, 0xE, 0x6, 0xD, 0x9, 0x0, 0xC, 0x8, 0xF, 0x3, 0x2, 0x4, 0x7, 0x1},
    {0xD, 0x7, 0xF, 0x4, 0x1, 0x2, 0x6, 0xE, 0x9, 0xB, 0x3, 0x0, 0x8, 0x5, 0xC, 0xA},
};
constexpr uint8_t kQ1Nibbles[4][16] = {
    {0x2, 0x8, 0xB, 0xD, 0xF, 0x7, 0x6, 0xE, 0x3, 0x1, 0x9, 0x4, 0x0, 0xA, 0xC, 0x5},
    {0x1, 0xE, 0x2, 0xB, 0x4, 0xC, 0x3, 0x7, 0x6, 0xD, 0xA, 0x5, 0xF, 0x9, 0x0, 0x8},
    {0x4, 0xC, 0x7, 0x5, 0x1, 0x6, 0x9, 0xA, 0x0, 0xE, 0xD, 0x8, 0x2, 0xB, 0x3, 0xF},
    {0xB, 0x9, 0x5, 0x1, 0xC, 0x3, 0xD, 0xE, 0x6, 0x4, 0x7, 0xF, 0x2, 0x0, 0x8, 0xA},
};

constexpr uint8_t RotateNibbleRight(uint8_t x) {
    return static_cast<uint8_t>(((x >> 1) | (x << 3)) & 15);
}

// Splits x into two nibbles, then mixes and substitutes them twice. The mask drops what a << 3
// pushes past the nibble, so only the lowest bit of a counts there. With kQ0Nibbles and x = 0, a2
// = 8 and b2 = 0xE give a3 = 6 and b3 = 0xF, then a4 = 9 and b4 = 0xA, so the result is 0xA9.
constexpr uint8_t ApplyQ(const uint8_t t[4][16], uint8_t x) {
    uint8_t a = x >> 4, b = x & 15;
    uint8_t a1 = a ^ b;
    uint8_t b1 = (a ^ RotateNibbleRight(b) ^ (a << 3)) & 15;
    uint8_t a2 = t[0][a1], b2 = t[1][b1];
    uint8_t a3 = a2 ^ b2;
    uint8_t b3 = (a2 ^ RotateNibbleRight(b2) ^ (a2 << 3)) & 15;
    uint8_t a4 = t[2][a3], b4 = t[3][b3];
    return static_cast<uint8_t>((b4 << 4) | a4);
}

using Permutation = std::array<uint8_t, 256>;

constexpr Permutation MakePermutation(const uint8_t t[4][16]) {
    Permutation q{};
    // The counter is an int because a uint8_t would wrap after 255 and never end the loop.
    for (int x = 0; x < 256; ++x)
        q[x] = ApplyQ(t, static_cast<uint8_t>(x));
    return q;
}

constexpr Permutation kQ0 = MakePermutation(kQ0Nibbles);
constexpr Permutation kQ1 = MakePermutation(kQ1Nibbles);

// Multiplication in GF(2^8) modulo the given polynomial (low eight bits of it).
constexpr uint8_t MultiplyGf(uint8_t a, uint8_t b, uint8_t reduction) {
    uint8_t product = 0;
    while (b) {
        if (b & 1) product ^= a;
        // The cast drops the x^8 term and the XOR adds the polynomial's other terms: 0x80 doubled
        // under 0x69 becomes 0x69.
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? reduction : 0));
        b >>= 1;
    }
    return product;
}

constexpr uint8_t kMdsReduction = 0x69; // x^8 + x^6 + x^5 + x^3 + 1
constexpr uint8_t kRsReduction = 0x4D;  // x^8 + x^6 + x^3 + x^2 + 1

constexpr uint8_t kMds[4][4] = {
    {0x01, 0xEF, 0x5B, 0x5B},
    {0x5B, 0xEF, 0xEF, 0x01},
    {0xEF, 0x5B, 0x01, 0xEF},
    {0xEF, 0x01, 0xEF, 0x5B},
};

constexpr uint8_t kRs[4][8] = {
    {0x01, 0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E},
    {0xA4, 0x56, 0x82, 0xF3, 0x1E, 0xC6, 0x68, 0xE5},
    {0x02, 0xA1, 0xFC, 0xC1, 0x47, 0xAE, 0x3D, 0x19},
    {0xA4, 0x55, 0x87, 0x5A, 0x58, 0xDB, 0x9E, 0x03},
};

// Column j of the MDS matrix times the byte y, as a little-endian word.
uint32_t MdsColumn(int j, uint8_t y) {
    // Row 0 lands in the lowest byte, so column 0 times 1 gives 0xEFEF5B01.
    uint32_t word = 0;
    for (int row = 0; row < 4; ++row)
        word |= uint32_t(MultiplyGf(kMds[row][j], y, kMdsReduction)) << (8 * row);
    return word;
}

uint8_t ByteOf(uint32_t word, int j) {
    return static_cast<uint8_t>(word >> (8 * j));
}

// The byte path of the function h for byte position j, with the key words list[0..k-1].
uint8_t KeyedSBox(int j, uint8_t x, const uint32_t* list, int k) {
    // The first permutation of each stage, per byte position, for lists of four, three and two.
    static constexpr const Permutation* kStage4[4] = {&kQ1, &kQ0, &kQ0, &kQ1};
    static constexpr const Permutation* kStage3[4] = {&kQ1, &kQ1, &kQ0, &kQ0};
    static constexpr const Permutation* kStage2[4] = {&kQ0, &kQ1, &kQ0, &kQ1};
    static constexpr const Permutation* kStage1[4] = {&kQ0, &kQ0, &kQ1, &kQ1};
    static constexpr const Permutation* kStage0[4] = {&kQ1, &kQ0, &kQ1, &kQ0};
    uint8_t y = x;
    // Longer keys only add stages in front, while the stages for list[1] and list[0] run for every
    // size, so k must be 2, 3 or 4.
    if (k == 4) y = (*kStage4[j])[y] ^ ByteOf(list[3], j);
    if (k >= 3) y = (*kStage3[j])[y] ^ ByteOf(list[2], j);
    y = (*kStage2[j])[y] ^ ByteOf(list[1], j);
    y = (*kStage1[j])[y] ^ ByteOf(list[0], j);
    return (*kStage0[j])[y];
}

uint32_t FunctionH(uint32_t x, const uint32_t* list, int k) {
    uint32_t z = 0;
    // Addition in GF(2^8) is XOR, so combining the four columns this way gives the full matrix
    // product.
    for (int j = 0; j < 4; ++j)
        z ^= MdsColumn(j, KeyedSBox(j, ByteOf(x, j), list, k));
    return z;
}

// n must lie between 1 and 31, since shifting a 32-bit value by 32 is undefined.
uint32_t RotateLeft(uint32_t x, int n) {
    return (x << n) | (x >> (32 - n));
}
uint32_t RotateRight(uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

uint32_t LoadLittleEndian(const uint8_t* p) {
    // Each byte is widened before its shift, because p[3] << 24 as a signed int could reach the
    // sign bit. Going byte by byte also allows unaligned input on a machine of either byte order.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void StoreLittleEndian(uint8_t* p, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(x >> (8 * i));
}

// The S-box key word of eight key bytes: the RS code over GF(2^8).
uint32_t RsKeyWord(const uint8_t* m) {
    // Each row's sum becomes one byte, row 0 lowest: a first key byte of 1 followed by seven zeros
    // gives 0xA402A401.
    uint32_t word = 0;
    for (int row = 0; row < 4; ++row) {
        uint8_t s = 0;
        for (int col = 0; col < 8; ++col)
            s ^= MultiplyGf(kRs[row][col], m[col], kRsReduction);
        word |= uint32_t(s) << (8 * row);
    }
    return word;
}

// Gives the same result as FunctionH with the S-box key words, at one lookup per byte.
uint32_t FunctionG(const TTwofishContext& context, uint32_t x) {
    return context.keyedTables[0][x & 255] ^ context.keyedTables[1][(x >> 8) & 255] ^
           context.keyedTables[2][(x >> 16) & 255] ^ context.keyedTables[3][x >> 24];
}

} // namespace

int32_t TwofishExpandKey(const void* key, uint16_t keyBits, TTwofishContext& context) {
    // Both checks come before any write, so a refused key leaves the context as it was.
    if (keyBits != 128 && keyBits != 192 && keyBits != 256) return kCipherBadKeySize;
    if (!key) return kCipherNoData;
    const auto* bytes = static_cast<const uint8_t*>(key);
    const int k = keyBits / 64;
    uint32_t even[4], odd[4], sboxKey[4];
    // For a 128-bit key, bytes 0 to 7 fill even[0], odd[0] and sboxKey[1], and bytes 8 to 15 fill
    // even[1], odd[1] and sboxKey[0].
    for (int i = 0; i < k; ++i) {
        even[i] = LoadLittleEndian(bytes + 8 * i);
        odd[i] = LoadLittleEndian(bytes + 8 * i + 4);
        // The S-box key words are used in reverse order.
        sboxKey[k - 1 - i] = RsKeyWord(bytes + 8 * i);
    }
    // Multiplying by kRho copies a small number into all four bytes: i = 3 gives 0x06060606 and
    // 0x07070707. The largest, 39, still fits in a byte, so nothing carries.
    constexpr uint32_t kRho = 0x01010101;
    for (uint32_t i = 0; i < 20; ++i) {
        uint32_t a = FunctionH(2 * i * kRho, even, k);
        uint32_t b = RotateLeft(FunctionH((2 * i + 1) * kRho, odd, k), 8);
        context.subkeys[2 * i] = a + b;
        context.subkeys[2 * i + 1] = RotateLeft(a + 2 * b, 9);
    }
    for (int j = 0; j < 4; ++j) {
        for (int x = 0; x < 256; ++x)
            context.keyedTables[j][x] =
                MdsColumn(j, KeyedSBox(j, static_cast<uint8_t>(x), sboxKey, k));
    }
    // This covers the local key words only; the context goes on holding key-dependent subkeys and
    // tables.
    WipeBytes(even, sizeof even);
    WipeBytes(odd, sizeof odd);
    WipeBytes(sboxKey, sizeof sboxKey);
    context.bufferIndex = 0;
    return kCipherOk;
}

void TwofishEncryptBlock(const TTwofishContext& context, const uint8_t in[16], uint8_t out[16]) {
    const uint32_t* k = context.subkeys;
    uint32_t r[4];
    for (int i = 0; i < 4; ++i)
        r[i] = LoadLittleEndian(in + 4 * i) ^ k[i];
    for (int round = 0; round < 16; ++round) {
        uint32_t t0 = FunctionG(context, r[0]);
        uint32_t t1 = FunctionG(context, RotateLeft(r[1], 8));
        // Rounds use two subkeys each, from k[8] and k[9] up to k[38] and k[39]; the sums wrap
        // modulo 2^32 as the cipher requires.
        uint32_t f0 = t0 + t1 + k[2 * round + 8];
        uint32_t f1 = t0 + 2 * t1 + k[2 * round + 9];
        // The old r[0] and r[1] are saved because both are overwritten before they move to r[2]
        // and r[3].
        uint32_t next2 = r[0], next3 = r[1];
        r[0] = RotateRight(r[2] ^ f0, 1);
        r[1] = RotateLeft(r[3], 1) ^ f1;
        r[2] = next2;
        r[3] = next3;
    }
    // The last swap is undone.
    for (int i = 0; i < 4; ++i)
        StoreLittleEndian(out + 4 * i, r[(i + 2) % 4] ^ k[i + 4]);
}

int32_t TwofishCtrStart(const void* key, uint16_t keyBits, const uint8_t iv[16],
                        TTwofishContext& context) {
    int32_t code = TwofishExpandKey(key, keyBits, context);
    if (code != kCipherOk) return code;
    // The iv is checked after key expansion, so a null one is reported with the new subkeys
    // already in the context.
    if (!iv) return kCipherNoData;
    std::memcpy(context.counterBlock, iv, 16);
    // The first key stream block is the encrypted iv itself, made here so that index 0 points at
    // bytes ready for use.
    TwofishEncryptBlock(context, context.counterBlock, context.keyStreamBlock);
    context.bufferIndex = 0;
    return kCipherOk;
}

int32_t TwofishCtrCrypt(const void* src, void* dst, int32_t length, TTwofishContext& context) {
    // The lambda binds the expanded key, so the shared counter mode code only has to ask for the
    // key stream of a counter block. Decryption is the same call, as counter mode never needs the
    // inverse cipher.
    return CounterModeCrypt(src, dst, length, context.counterBlock, context.keyStreamBlock,
                            context.bufferIndex,
                            [&context](const uint8_t* counter, uint8_t* keyStream) {
                                TwofishEncryptBlock(context, counter, keyStream);
                            });
}
