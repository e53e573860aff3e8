/*
 * Derives a key with scrypt. PBKDF2 with one iteration expands password and salt into p blocks,
 * RoMix stirs each block through a large table, and a second PBKDF2 takes the stirred blocks as
 * its salt to give the output. The blocks are worked one after another and share v, x and y, so
 * the table takes 128 * r * n bytes whatever p is.
 */
#include "crypto/Scrypt.h"

#include "crypto/Pbkdf2.h"
#include "crypto/Sha256.h"

#include <cstring>
#include <new>
#include <vector>

namespace {

inline uint32_t Rotl(uint32_t value, int bits) {
    // The count must lie from 1 to 31, as a shift by 32 is undefined; the callers use 7, 9, 13 and
    // 18.
    return (value << bits) | (value >> (32 - bits));
}

void Salsa20_8(uint32_t block[16]) {
    uint32_t x[16];
    std::memcpy(x, block, sizeof x);
    // One pass makes two rounds, first down the columns and then along the rows of the 4 by 4
    // square, hence the step of 2.
    for (int i = 0; i < 8; i += 2) {
        x[4] ^= Rotl(x[0] + x[12], 7);
        x[8] ^= Rotl(x[4] + x[0], 9);
        x[12] ^= Rotl(x[8] + x[4], 13);
        x[0] ^= Rotl(x[12] + x[8], 18);
        x[9] ^= Rotl(x[5] + x[1], 7);
        x[13] ^= Rotl(x[9] + x[5], 9);
        x[1] ^= Rotl(x[13] + x[9], 13);
        x[5] ^= Rotl(x[1] + x[13], 18);
        x[14] ^= Rotl(x[10] + x[6], 7);
        x[2] ^= Rotl(x[14] + x[10], 9);
        x[6] ^= Rotl(x[2] + x[14], 13);
        x[10] ^= Rotl(x[6] + x[2], 18);
        x[3] ^= Rotl(x[15] + x[11], 7);
        x[7] ^= Rotl(x[3] + x[15], 9);
        x[11] ^= Rotl(x[7] + x[3], 13);
        x[15] ^= Rotl(x[11] + x[7], 18);
        x[1] ^= Rotl(x[0] + x[3], 7);
        x[2] ^= Rotl(x[1] + x[0], 9);
        x[3] ^= Rotl(x[2] + x[1], 13);
        x[0] ^= Rotl(x[3] + x[2], 18);
        x[6] ^= Rotl(x[5] + x[4], 7);
        x[7] ^= Rotl(x[6] + x[5], 9);
        x[4] ^= Rotl(x[7] + x[6], 13);
        x[5] ^= Rotl(x[4] + x[7], 18);
        x[11] ^= Rotl(x[10] + x[9], 7);
        x[8] ^= Rotl(x[11] + x[10], 9);
        x[9] ^= Rotl(x[8] + x[11], 13);
        x[10] ^= Rotl(x[9] + x[8], 18);
        x[12] ^= Rotl(x[15] + x[14], 7);
        x[13] ^= Rotl(x[12] + x[15], 9);
        x[14] ^= Rotl(x[13] + x[12], 13);
        x[15] ^= Rotl(x[14] + x[13], 18);
    }
    // Adding the input back is needed because the rounds alone could be undone.
    for (int i = 0; i < 16; ++i)
        block[i] += x[i];
}

// B := BlockMix(B) with the help of y (both 2r blocks of 16 words).
void BlockMix(uint32_t* b, uint32_t* y, uint32_t r) {
    uint32_t x[16];
    std::memcpy(x, b + (2 * r - 1) * 16, sizeof x);
    // The chain starts from the last 64-byte block. With r = 2, outputs 0, 1, 2 and 3 land at
    // places 0, 2, 1 and 3.
    for (uint32_t i = 0; i < 2 * r; ++i) {
        for (int k = 0; k < 16; ++k)
            x[k] ^= b[i * 16 + k];
        Salsa20_8(x);
        // Even outputs go to the first half, odd outputs to the second.
        std::memcpy(y + ((i & 1) * r + i / 2) * 16, x, sizeof x);
    }
    std::memcpy(b, y, 128 * r);
}

void RoMix(uint8_t* bytes, uint32_t r, uint64_t n, uint32_t* v, uint32_t* x, uint32_t* y) {
    const size_t words = 32 * r;
    for (size_t k = 0; k < words; ++k) {
        const uint8_t* p = bytes + 4 * k;
        x[k] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    // Stores n successive states first, since the second loop may ask for any of them.
    for (uint64_t i = 0; i < n; ++i) {
        std::memcpy(v + i * words, x, 4 * words);
        BlockMix(x, y, r);
    }
    for (uint64_t i = 0; i < n; ++i) {
        // One 32-bit word is enough for the index, because the caller keeps n at or below 2^30.
        // With n = 16384 the mask is 0x3FFF.
        const uint64_t j = x[(2 * r - 1) * 16] & (n - 1); // Integerify, N a power of two
        for (size_t k = 0; k < words; ++k)
            x[k] ^= v[j * words + k];
        BlockMix(x, y, r);
    }
    for (size_t k = 0; k < words; ++k)
        for (int s = 0; s < 4; ++s)
            bytes[4 * k + s] = static_cast<uint8_t>(x[k] >> (8 * s));
}

} // namespace

int32_t DeriveKeyScrypt(const void* password, uint16_t passwordLength, const void* salt,
                        int32_t saltLength, uint64_t n, uint32_t r, uint32_t p, void* out,
                        int32_t outLength) {
    // The test of r comes before the division by it. The limits keep b within 128 MiB, so its size
    // fits the int32_t casts below, and the table within 128 GiB.
    if (n < 2 || (n & (n - 1)) != 0 || r == 0 || p == 0 || r > 1024 || p > 1024 ||
        n > (uint64_t(1) << 30) / r)
        return kScryptBadParameters;
    const size_t blockBytes = 128 * size_t(r);
    std::vector<uint8_t> b;
    std::vector<uint32_t> v, x, y;
    // All buffers are claimed before any work, so running out of memory returns with out
    // untouched.
    try {
        b.resize(blockBytes * p);
        v.resize(size_t(n) * 32 * r);
        x.resize(32 * size_t(r));
        y.resize(32 * size_t(r));
    } catch (const std::bad_alloc&) {
        return kScryptNoMemory;
    }
    static const uint8_t kEmpty = 0;
    const void* pw = password ? password : &kEmpty;
    const void* sa = salt ? salt : &kEmpty;
    if (DeriveKeyPbkdf2(&kSha256Descriptor, pw, passwordLength, sa, saltLength, 1, b.data(),
                        static_cast<int32_t>(b.size())) != kPbkdf2Ok)
        return kScryptBadParameters;
    for (uint32_t i = 0; i < p; ++i)
        RoMix(b.data() + i * blockBytes, r, n, v.data(), x.data(), y.data());
    const int32_t code = DeriveKeyPbkdf2(&kSha256Descriptor, pw, passwordLength, b.data(),
                                         static_cast<int32_t>(b.size()), 1, out, outLength);
    std::memset(b.data(), 0, b.size());
    std::memset(v.data(), 0, v.size() * 4);
    return code == kPbkdf2Ok ? kScryptOk : kScryptBadParameters;
}
