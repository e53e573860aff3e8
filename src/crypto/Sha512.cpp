/*
 * Computes SHA-512 with 64-bit words and 128-byte blocks on the shared block hash engine. Each
 * public function forwards to the engine with kSha512Spec, through which the engine reaches the
 * kernel chosen for the processor. The kernels differ in speed only: they take the same context,
 * blocks and count, so the choice must not change a digest.
 */
#include "crypto/Sha512.h"

#include "crypto/BlockHashEngine.h"
#include "crypto/CpuFeatures.h"
#include "crypto/HashKernels.h"
#include "crypto/HashRegistry.h"
#include "crypto/Sha512Constants.h"

#include <cstring>

using namespace crypto_detail;

namespace crypto_detail {

void Sha512BlocksPortable(TBlockHashContext& c, const uint8_t* blocks, size_t count) {
    uint64_t* h = c.state.w64;
    for (; count > 0; --count, blocks += 128) {
        uint64_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = LoadBig64(blocks + 8 * i);
        uint64_t s[8];
        std::memcpy(s, h, sizeof s);
#pragma GCC unroll 80
        for (int t = 0; t < 80; ++t) {
            uint64_t wt;
            if (t < 16) {
                wt = w[t];
            } else {
                // The ring holds the last 16 words, so these are the words 15 and 2 back. For t =
                // 16 they are w[1] and w[14]; the sum below adds w[0] and w[9] and goes into w[0].
                uint64_t w15 = w[(t + 1) & 15], w2 = w[(t + 14) & 15];
                uint64_t s0 = Rotr64(w15, 1) ^ Rotr64(w15, 8) ^ (w15 >> 7);
                uint64_t s1 = Rotr64(w2, 19) ^ Rotr64(w2, 61) ^ (w2 >> 6);
                wt = w[t & 15] + s0 + w[(t + 9) & 15] + s1;
                w[t & 15] = wt;
            }
            // The eight working variables rotate by position instead of being moved.
            uint64_t a = s[(80 - t) & 7], b = s[(81 - t) & 7], cc = s[(82 - t) & 7];
            uint64_t e = s[(84 - t) & 7], f = s[(85 - t) & 7], g = s[(86 - t) & 7];
            // d and hh are references because the round writes them. Round 0 changes s[3] and
            // s[7], which round 1 reads as e and a.
            uint64_t& d = s[(83 - t) & 7];
            uint64_t& hh = s[(87 - t) & 7];
            // Must be formed before hh is overwritten, since it consumes the old value.
            uint64_t t1 = hh + (Rotr64(e, 14) ^ Rotr64(e, 18) ^ Rotr64(e, 41)) +
                          (g ^ (e & (f ^ g))) + kSha512RoundConstants[t] + wt;
            uint64_t t2 =
                (Rotr64(a, 28) ^ Rotr64(a, 34) ^ Rotr64(a, 39)) + ((a & b) | (cc & (a | b)));
            d += t1;
            hh = t1 + t2;
        }
        // After 80 rounds, ten full turns of the eight slots, s[0] is a again and the sums match
        // up.
        for (int i = 0; i < 8; ++i)
            h[i] += s[i];
    }
}

} // namespace crypto_detail

namespace {

TCompressBlocks Sha512Kernel() {
    // Runs once, on first use. The vector kernels are compiled for BMI1 and BMI2 as well, so a
    // processor lacking either gets the portable code even if it has the vector units.
    static const TCompressBlocks kernel = [] {
        const CpuFeatures& cpu = GetCpuFeatures();
        if (cpu.avx512vl && cpu.bmi1 && cpu.bmi2) return Sha512BlocksAvx512;
        if (cpu.avx2 && cpu.bmi1 && cpu.bmi2) return Sha512BlocksAvx2;
        return Sha512BlocksPortable;
    }();
    return kernel;
}

constexpr uint32_t kSha512Oid[] = {2, 16, 840, 1, 101, 3, 4, 2, 3};

constexpr uint64_t kSha512Initial[] = {
    0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL, 0xa54ff53a5f1d36f1ULL,
    0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL, 0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};

// The state size is given in bytes, 8 words of 8 bytes = 64, and the whole state is output as the
// digest.
constexpr BlockHashSpec kSha512Spec = {
    128, true,           LengthField::Big128,   DigestOrder::Big64,
    64,  kSha512Initial, sizeof kSha512Initial, Sha512Kernel};

} // namespace

void Sha512Start(THashContext& context) {
    StartBlockHash(context, kSha512Spec);
}

void Sha512Feed(THashContext& context, const void* data, uint16_t length) {
    FeedBlockHash(context, kSha512Spec, data, length);
}

void Sha512FeedLong(THashContext& context, const void* data, int32_t length) {
    FeedBlockHash(context, kSha512Spec, data, length);
}

void Sha512FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                      int32_t bitCount) {
    FinishBlockHash(context, kSha512Spec, digest, lastBits, bitCount);
}

void Sha512FinishDigest(THashContext& context, THashDigest& digest) {
    FinishBlockHash(context, kSha512Spec, digest, 0, 0);
}

void Sha512Finish(THashContext& context, TSha512Digest& digest) {
    FinishBlockHashTyped(context, kSha512Spec, digest);
}

// Repeats the block and digest sizes of kSha512Spec, so the two must be changed together.
// constinit guarantees there is no run-time initialization that other static initializers could
// run ahead of.
constinit const THashDescriptor kSha512Descriptor =
    MakeHashDescriptor(kHashIdSha512, "SHA512", 128, 64, Sha512Start, Sha512FeedLong,
                       Sha512FinishDigest, Sha512FinishBits, kSha512Oid);
