/*
 * Supplies the Whirlpool compression function and its constants to the shared block hash engine.
 * The S-box, the eight round tables and the round constants are all derived at compile time from
 * two small nibble tables and one matrix row. The public functions are thin wrappers that pass the
 * same specification to the engine, which must see a start before data and a finish after it. The
 * descriptor at the end offers the same operations to code that picks a hash at run time.
 */
#include "crypto/Whirlpool.h"

#include "crypto/BlockHashEngine.h"
#include "crypto/HashRegistry.h"

#include <array>

using namespace crypto_detail;

namespace {

// The S-box is built from its three 4-bit mini-boxes, and the round tables from the S-box and
// the circulant diffusion matrix (1, 1, 4, 1, 8, 5, 2, 9) over GF(2^8) mod x^8+x^4+x^3+x^2+1.
constexpr std::array<uint8_t, 256> MakeSbox() {
    constexpr uint8_t e[16] = {1, 0xB, 9, 0xC, 0xD, 6, 0xF, 3, 0xE, 8, 7, 4, 0xA, 2, 5, 0};
    constexpr uint8_t r[16] = {7, 0xC, 0xB, 0xD, 0xE, 4, 9, 0xF, 6, 3, 8, 0xA, 2, 5, 1, 0};
    // Inverting e by index works because its 16 values are all different.
    uint8_t eInverse[16] = {};
    for (int i = 0; i < 16; ++i)
        eInverse[e[i]] = static_cast<uint8_t>(i);
    std::array<uint8_t, 256> s{};
    for (int u = 0; u < 256; ++u) {
        // For u = 0, a = 1 and b = 15, so m = r[14] = 1; the halves become e[0] = 1 and
        // eInverse[14] = 8, giving 0x18.
        uint8_t a = e[u >> 4], b = eInverse[u & 15];
        uint8_t m = r[a ^ b];
        s[u] = static_cast<uint8_t>((e[a ^ m] << 4) | eInverse[b ^ m]);
    }
    return s;
}

constexpr uint8_t GfMultiply(uint8_t a, uint8_t b) {
    unsigned product = 0, x = a;
    for (; b; b >>= 1) {
        if (b & 1) product ^= x;
        x <<= 1;
        // x is wider than a byte so that the bit shifted out shows up at 0x100; the XOR clears it
        // and reduces in one step, taking 0x80 doubled to 0x1D.
        if (x & 0x100) x ^= 0x11D;
    }
    return static_cast<uint8_t>(product);
}

constexpr std::array<std::array<uint64_t, 256>, 8> MakeTables() {
    constexpr uint8_t row[8] = {1, 1, 4, 1, 8, 5, 2, 9};
    const auto sbox = MakeSbox();
    std::array<std::array<uint64_t, 256>, 8> t{};
    for (int x = 0; x < 256; ++x) {
        uint64_t v = 0;
        for (int j = 0; j < 8; ++j)
            v = (v << 8) | GfMultiply(sbox[x], row[j]);
        // Table k is table 0 rotated right by k bytes, which is what makes the matrix circulant.
        // The case k = 0 stands apart because shifting a 64-bit value by 64 is undefined. For x =
        // 0 table 0 holds 0x18186018C07830D8.
        for (int k = 0; k < 8; ++k)
            t[k][x] = k == 0 ? v : (v >> (8 * k)) | (v << (64 - 8 * k));
    }
    return t;
}

constexpr std::array<uint64_t, 11> MakeRoundConstants() {
    const auto sbox = MakeSbox();
    std::array<uint64_t, 11> rc{};
    // Constant r packs eight successive S-box entries, the first in the top byte: round 1 takes
    // entries 0 to 7, round 10 entries 72 to 79. Entry 0 stays zero so that the index equals the
    // round number.
    for (int r = 1; r <= 10; ++r)
        for (int j = 0; j < 8; ++j)
            rc[r] = (rc[r] << 8) | sbox[8 * (r - 1) + j];
    return rc;
}

alignas(64) constexpr auto kTables = MakeTables();
constexpr auto kRoundConstants = MakeRoundConstants();

// One round function: each output word mixes byte k of input word (i - k) through table k.
inline void Mix(const uint64_t in[8], uint64_t out[8]) {
#pragma GCC unroll 8
    // Adding 7 and masking steps back one word without going negative. in and out must be
    // different arrays, since later output words still read earlier input words.
    for (int i = 0; i < 8; ++i) {
        out[i] = kTables[0][in[i] >> 56] ^ kTables[1][(in[(i + 7) & 7] >> 48) & 0xFF] ^
                 kTables[2][(in[(i + 6) & 7] >> 40) & 0xFF] ^
                 kTables[3][(in[(i + 5) & 7] >> 32) & 0xFF] ^
                 kTables[4][(in[(i + 4) & 7] >> 24) & 0xFF] ^
                 kTables[5][(in[(i + 3) & 7] >> 16) & 0xFF] ^
                 kTables[6][(in[(i + 2) & 7] >> 8) & 0xFF] ^ kTables[7][in[(i + 1) & 7] & 0xFF];
    }
}

void WhirlpoolBlocks(TBlockHashContext& c, const uint8_t* blocks, size_t count) {
    uint64_t* h = c.state.w64;
    for (; count > 0; --count, blocks += 64) {
        uint64_t block[8], key[8], state[8], next[8];
        for (int i = 0; i < 8; ++i) {
            block[i] = LoadBig64(blocks + 8 * i);
            key[i] = h[i];
            state[i] = block[i] ^ key[i];
        }
        // The key runs through the same round function as the state, with the round constant in
        // place of a key. It advances first because each state round needs that round's new key.
        for (int r = 1; r <= 10; ++r) {
            Mix(key, next);
            next[0] ^= kRoundConstants[r];
            for (int i = 0; i < 8; ++i)
                key[i] = next[i];
            Mix(state, next);
            for (int i = 0; i < 8; ++i)
                state[i] = next[i] ^ key[i];
        }
        // Feeding both the cipher output and the message block into the old chaining value keeps
        // the step from being simply inverted.
        for (int i = 0; i < 8; ++i)
            h[i] ^= state[i] ^ block[i];
    }
}

TCompressBlocks WhirlpoolKernel() {
    return WhirlpoolBlocks;
}

constexpr uint32_t kWhirlpoolOid[] = {1, 0, 10118, 3, 0, 55};

// The initial state is all zero.
constexpr BlockHashSpec kWhirlpoolSpec = {
    64, true, LengthField::Big256, DigestOrder::Big64, 64, nullptr, 0, WhirlpoolKernel};

} // namespace

void WhirlpoolStart(THashContext& context) {
    StartBlockHash(context, kWhirlpoolSpec);
}

void WhirlpoolFeed(THashContext& context, const void* data, uint16_t length) {
    FeedBlockHash(context, kWhirlpoolSpec, data, length);
}

void WhirlpoolFeedLong(THashContext& context, const void* data, int32_t length) {
    FeedBlockHash(context, kWhirlpoolSpec, data, length);
}

void WhirlpoolFinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                         int32_t bitCount) {
    FinishBlockHash(context, kWhirlpoolSpec, digest, lastBits, bitCount);
}

// Zero extra bits means the message ends on a whole byte.
void WhirlpoolFinishDigest(THashContext& context, THashDigest& digest) {
    FinishBlockHash(context, kWhirlpoolSpec, digest, 0, 0);
}

void WhirlpoolFinish(THashContext& context, TWhirlpoolDigest& digest) {
    FinishBlockHashTyped(context, kWhirlpoolSpec, digest);
}

// constinit guarantees initialisation at compile time, so static initialisers elsewhere can use
// the descriptor in any order.
constinit const THashDescriptor kWhirlpoolDescriptor =
    MakeHashDescriptor(kHashIdWhirlpool, "Whirlpool", 64, 64, WhirlpoolStart, WhirlpoolFeedLong,
                       WhirlpoolFinishDigest, WhirlpoolFinishBits, kWhirlpoolOid);
