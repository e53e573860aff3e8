#include "crypto/Keccak.h"

#include "crypto/BlockHashEngine.h"
#include "crypto/HashRegistry.h"

#include <array>
#include <cstring>

using namespace crypto_detail;

namespace {

struct VariantShape {
    uint16_t rateBits, capacityBits, fixedOutputBits;
};

constexpr VariantShape kVariants[6] = {
    {1152, 448, 224}, {1088, 512, 256}, {832, 768, 384},
    {576, 1024, 512}, {1344, 256, 0},   {1088, 512, 0},
};

// Round constants from the degree-8 LFSR of the standard.
constexpr std::array<uint64_t, 24> MakeRoundConstants() {
    std::array<uint64_t, 24> rc{};
    uint8_t lfsr = 1;
    for (int round = 0; round < 24; ++round) {
        for (int j = 0; j < 7; ++j) {
            if (lfsr & 1) rc[round] ^= uint64_t{1} << ((1 << j) - 1);
            lfsr = static_cast<uint8_t>((lfsr & 0x80) ? (lfsr << 1) ^ 0x71 : lfsr << 1);
        }
    }
    return rc;
}

// Rotation of each lane and where rho-pi moves it.
struct RhoPi {
    std::array<int, 25> rotation{};
    std::array<int, 25> target{};
};

constexpr RhoPi MakeRhoPi() {
    RhoPi r{};
    int x = 1, y = 0;
    for (int t = 0; t < 24; ++t) {
        r.rotation[x + 5 * y] = ((t + 1) * (t + 2) / 2) % 64;
        int nx = y, ny = (2 * x + 3 * y) % 5;
        x = nx;
        y = ny;
    }
    for (int lx = 0; lx < 5; ++lx)
        for (int ly = 0; ly < 5; ++ly)
            r.target[lx + 5 * ly] = ly + 5 * ((2 * lx + 3 * ly) % 5);
    return r;
}

constexpr auto kRoundConstants = MakeRoundConstants();
constexpr auto kRhoPi = MakeRhoPi();

inline uint64_t Rotate(uint64_t v, int n) {
    return n == 0 ? v : Rotl64(v, n);
}

void KeccakF1600(uint64_t* s) {
    for (int round = 0; round < 24; ++round) {
        uint64_t c[5], b[25];
#pragma GCC unroll 5
        for (int x = 0; x < 5; ++x)
            c[x] = s[x] ^ s[x + 5] ^ s[x + 10] ^ s[x + 15] ^ s[x + 20];
#pragma GCC unroll 5
        for (int x = 0; x < 5; ++x) {
            uint64_t d = c[(x + 4) % 5] ^ Rotl64(c[(x + 1) % 5], 1);
#pragma GCC unroll 5
            for (int y = 0; y < 25; y += 5)
                s[x + y] ^= d;
        }
#pragma GCC unroll 25
        for (int i = 0; i < 25; ++i)
            b[kRhoPi.target[i]] = Rotate(s[i], kRhoPi.rotation[i]);
#pragma GCC unroll 5
        for (int y = 0; y < 25; y += 5) {
#pragma GCC unroll 5
            for (int x = 0; x < 5; ++x)
                s[y + x] = b[y + x] ^ (~b[y + (x + 1) % 5] & b[y + (x + 2) % 5]);
        }
        s[0] ^= kRoundConstants[round];
    }
}

void AbsorbBlock(TKeccakContext& k, const uint8_t* block) {
    size_t lanes = k.rateBits / 64;
    for (size_t i = 0; i < lanes; ++i)
        k.lanes[i] ^= LoadLittle64(block + 8 * i);
    KeccakF1600(k.lanes);
}

void AbsorbQueue(TKeccakContext& k) {
    AbsorbBlock(k, k.queue);
    std::memset(k.queue, 0, sizeof k.queue);
    k.queueBits = 0;
}

int32_t Fail(TKeccakContext& k) {
    if (!k.error) k.error = kKeccakBadUse;
    return k.error;
}

// Appends count (at most 8) bits, least significant first, at the queue's bit position.
void AppendBits(TKeccakContext& k, unsigned bits, int count) {
    bits &= (1u << count) - 1;
    size_t at = k.queueBits;
    k.queue[at / 8] |= static_cast<uint8_t>(bits << (at % 8));
    if (at % 8 + count > 8) k.queue[at / 8 + 1] |= static_cast<uint8_t>(bits >> (8 - at % 8));
    k.queueBits = static_cast<uint16_t>(k.queueBits + count);
    if (k.queueBits >= k.rateBits) {
        // A block boundary is always a byte boundary, so any overflow sits in the next byte.
        uint8_t carry = k.queue[k.rateBits / 8];
        int carried = k.queueBits - k.rateBits;
        k.queue[k.rateBits / 8] = 0;
        AbsorbQueue(k);
        k.queue[0] = carry;
        k.queueBits = static_cast<uint16_t>(carried);
    }
}

int32_t Squeeze(TKeccakContext& k, uint8_t* out, int32_t outputBits) {
    if (outputBits < 0 || outputBits % 8 != 0) return Fail(k);
    size_t left = static_cast<size_t>(outputBits) / 8;
    size_t rateBytes = k.rateBits / 8;
    for (;;) {
        size_t take = left < rateBytes ? left : rateBytes;
        std::memcpy(out, k.lanes, take); // lanes are little-endian in memory
        out += take;
        left -= take;
        k.squeezeBits = static_cast<uint16_t>((rateBytes - take) * 8);
        if (left == 0) break;
        KeccakF1600(k.lanes);
    }
    return kKeccakSuccess;
}

} // namespace

int32_t KeccakStart(THashContext& context, int32_t variant) {
    std::memset(context.raw, 0, sizeof context.raw);
    TKeccakContext& k = context.keccak;
    if (variant < 0 || variant > 5) return Fail(k);
    const VariantShape& shape = kVariants[variant];
    if (shape.rateBits + shape.capacityBits != 1600 || shape.rateBits == 0 ||
        shape.rateBits % 64 != 0)
        return Fail(k);
    k.rateBits = shape.rateBits;
    k.capacityBits = shape.capacityBits;
    k.fixedOutputBits = shape.fixedOutputBits;
    return kKeccakSuccess;
}

int32_t KeccakFeed(THashContext& context, const void* data, int32_t length) {
    TKeccakContext& k = context.keccak;
    if (k.error) return k.error;
    if (k.rateBits == 0 || k.squeezing || k.queueBits % 8 != 0 || length < 0 || length > 268435455)
        return Fail(k);
    if (length == 0 || !data) return kKeccakSuccess;
    auto* in = static_cast<const uint8_t*>(data);
    size_t left = static_cast<size_t>(length);
    size_t rateBytes = k.rateBits / 8;
    while (left > 0) {
        if (k.queueBits == 0 && left >= rateBytes) {
            AbsorbBlock(k, in);
            in += rateBytes;
            left -= rateBytes;
            continue;
        }
        size_t at = k.queueBits / 8;
        size_t take = rateBytes - at < left ? rateBytes - at : left;
        std::memcpy(k.queue + at, in, take);
        in += take;
        left -= take;
        k.queueBits = static_cast<uint16_t>(k.queueBits + 8 * take);
        if (k.queueBits == k.rateBits) AbsorbQueue(k);
    }
    return kKeccakSuccess;
}

int32_t KeccakFinishBits(THashContext& context, uint8_t lastBits, int32_t bitCount, void* digest,
                         int32_t outputBits) {
    TKeccakContext& k = context.keccak;
    if (k.error) return k.error;
    if (k.rateBits == 0 || k.squeezing || k.queueBits % 8 != 0) return Fail(k);
    if (outputBits < 0 || outputBits % 8 != 0) return Fail(k);
    int count = bitCount & 7;
    // The message bits, most significant first in lastBits, go in least significant first.
    unsigned bits = 0;
    for (int i = 0; i < count; ++i)
        bits |= ((lastBits >> (7 - i)) & 1u) << i;
    // Domain suffix: 0 then 1 for SHA-3, four ones for SHAKE.
    if (k.fixedOutputBits != 0) {
        bits |= 2u << count;
        count += 2;
    } else {
        bits |= 15u << count;
        count += 4;
    }
    if (count > 8) {
        AppendBits(k, bits & 0xFF, 8);
        AppendBits(k, bits >> 8, count - 8);
    } else {
        AppendBits(k, bits, count);
    }
    // pad10*1: the first 1 on the last bit of the rate needs a block of its own for the final 1.
    // (When the first 1 fills the rate, AppendBits absorbs that block and the final 1 goes
    // into a fresh one.)
    AppendBits(k, 1, 1);
    k.queue[(k.rateBits - 1) / 8] |= static_cast<uint8_t>(0x80);
    AbsorbQueue(k);
    k.squeezing = 1;
    return Squeeze(k, static_cast<uint8_t*>(digest), outputBits);
}

int32_t KeccakFinish(THashContext& context, void* digest) {
    TKeccakContext& k = context.keccak;
    if (k.error) return k.error;
    if (k.rateBits != 0 && k.fixedOutputBits == 0 && !k.squeezing) return kKeccakNoFixedLength;
    return KeccakFinishBits(context, 0, 0, digest, k.fixedOutputBits);
}

namespace {

constexpr uint32_t kSha3_256Oid[] = {2, 16, 840, 1, 101, 3, 4, 2, 8};
constexpr uint32_t kSha3_512Oid[] = {2, 16, 840, 1, 101, 3, 4, 2, 10};

} // namespace

int32_t Sha3_256Start(THashContext& context) {
    return KeccakStart(context, kKeccakSha3_256);
}

int32_t Sha3_256Feed(THashContext& context, const void* data, uint16_t length) {
    return KeccakFeed(context, data, length);
}

int32_t Sha3_256FeedLong(THashContext& context, const void* data, int32_t length) {
    return KeccakFeed(context, data, length);
}

int32_t Sha3_256FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                           int32_t bitCount) {
    return KeccakFinishBits(context, lastBits, bitCount, digest.data(), 512);
}

int32_t Sha3_256FinishDigest(THashContext& context, THashDigest& digest) {
    return KeccakFinish(context, digest.data());
}

int32_t Sha3_256Finish(THashContext& context, TSha3_256Digest& digest) {
    THashDigest full{};
    int32_t code = KeccakFinish(context, full.data());
    std::memcpy(digest.data(), full.data(), digest.size());
    return code;
}

// The registry's entries have no result code; no generic caller looks at it.
constinit const THashDescriptor kSha3_256Descriptor = MakeHashDescriptor(
    kHashIdSha3_256, "SHA3-256", 136, 32, [](THashContext& c) { Sha3_256Start(c); },
    [](THashContext& c, const void* d, int32_t n) { Sha3_256FeedLong(c, d, n); },
    [](THashContext& c, THashDigest& d) { Sha3_256FinishDigest(c, d); },
    [](THashContext& c, THashDigest& d, uint8_t b, int32_t n) { Sha3_256FinishBits(c, d, b, n); },
    kSha3_256Oid);

int32_t Sha3_512Start(THashContext& context) {
    return KeccakStart(context, kKeccakSha3_512);
}

int32_t Sha3_512Feed(THashContext& context, const void* data, uint16_t length) {
    return KeccakFeed(context, data, length);
}

int32_t Sha3_512FeedLong(THashContext& context, const void* data, int32_t length) {
    return KeccakFeed(context, data, length);
}

int32_t Sha3_512FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                           int32_t bitCount) {
    return KeccakFinishBits(context, lastBits, bitCount, digest.data(), 512);
}

int32_t Sha3_512FinishDigest(THashContext& context, THashDigest& digest) {
    return KeccakFinish(context, digest.data());
}

int32_t Sha3_512Finish(THashContext& context, TSha3_512Digest& digest) {
    THashDigest full{};
    int32_t code = KeccakFinish(context, full.data());
    std::memcpy(digest.data(), full.data(), digest.size());
    return code;
}

// The registry's entries have no result code; no generic caller looks at it.
constinit const THashDescriptor kSha3_512Descriptor = MakeHashDescriptor(
    kHashIdSha3_512, "SHA3-512", 72, 64, [](THashContext& c) { Sha3_512Start(c); },
    [](THashContext& c, const void* d, int32_t n) { Sha3_512FeedLong(c, d, n); },
    [](THashContext& c, THashDigest& d) { Sha3_512FinishDigest(c, d); },
    [](THashContext& c, THashDigest& d, uint8_t b, int32_t n) { Sha3_512FinishBits(c, d, b, n); },
    kSha3_512Oid);
