/*
 * Computes SHA-256 by supplying the shared block hash engine with a compression function, initial
 * state and format. Data passes from the public functions to the engine together with kSha256Spec,
 * and the engine obtains the portable or the SHA-instruction kernel through Sha256Kernel. Both
 * kernels update the same eight state words in the context and read the same round constants, so
 * they must stay interchangeable.
 */
#include "crypto/Sha256.h"

#include "crypto/BlockHashEngine.h"
#include "crypto/CpuFeatures.h"
#include "crypto/HashKernels.h"
#include "crypto/HashRegistry.h"

#include <cstring>

using namespace crypto_detail;

namespace crypto_detail {

// A const at namespace scope has internal linkage by default; this declaration makes the table
// external, so that the SHA-instruction kernel can link to it.
extern const uint32_t kSha256RoundConstants[64];
const uint32_t kSha256RoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// Folds count 64-byte blocks into the state, each starting from the result of the one before; with
// count 0 the state stays as it is.
void Sha256BlocksPortable(TBlockHashContext& c, const uint8_t* blocks, size_t count) {
    uint32_t* h = c.state.w32;
    for (; count > 0; --count, blocks += 64) {
        uint32_t w[16];
        for (int i = 0; i < 16; ++i)
            w[i] = LoadBig32(blocks + 4 * i);
        uint32_t s[8];
        // The rounds work on a copy because the old state is added back at the end of the block.
        std::memcpy(s, h, sizeof s);
#pragma GCC unroll 64
        for (int t = 0; t < 64; ++t) {
            uint32_t wt;
            if (t < 16) {
                wt = w[t];
            } else {
                // In the 16-word ring, t + 1, t + 14 and t + 9 are the words 15, 2 and 7 back, and
                // t itself is the one 16 back. For t = 16 these are w[1], w[14], w[9] and w[0],
                // and w[0] is then replaced.
                uint32_t w15 = w[(t + 1) & 15], w2 = w[(t + 14) & 15];
                uint32_t s0 = Rotr32(w15, 7) ^ Rotr32(w15, 18) ^ (w15 >> 3);
                uint32_t s1 = Rotr32(w2, 17) ^ Rotr32(w2, 19) ^ (w2 >> 10);
                wt = w[t & 15] + s0 + w[(t + 9) & 15] + s1;
                w[t & 15] = wt;
            }
            // The variables stay put and their names move down one slot a round. In round 0 a is
            // s[0] and hh is s[7]; in round 1 a is s[7], the slot hh has just filled.
            uint32_t a = s[(64 - t) & 7], b = s[(65 - t) & 7], cc = s[(66 - t) & 7];
            uint32_t e = s[(68 - t) & 7], f = s[(69 - t) & 7], g = s[(70 - t) & 7];
            // References, so that the sums land in s: d + t1 is read as e in the next round, and
            // t1 + t2 as a.
            uint32_t& d = s[(67 - t) & 7];
            uint32_t& hh = s[(71 - t) & 7];
            uint32_t t1 = hh + (Rotr32(e, 6) ^ Rotr32(e, 11) ^ Rotr32(e, 25)) +
                          (g ^ (e & (f ^ g))) + kSha256RoundConstants[t] + wt;
            uint32_t t2 =
                (Rotr32(a, 2) ^ Rotr32(a, 13) ^ Rotr32(a, 22)) + ((a & b) | (cc & (a | b)));
            d += t1;
            hh = t1 + t2;
        }
        // 64 rounds are a multiple of 8, so the names are back at their starting slots and s[i]
        // lines up with h[i].
        for (int i = 0; i < 8; ++i)
            h[i] += s[i];
    }
}

} // namespace crypto_detail

namespace {

TCompressBlocks Sha256Kernel() {
    static const TCompressBlocks kernel =
        GetCpuFeatures().sha && GetCpuFeatures().sse41 ? Sha256BlocksShaNi : Sha256BlocksPortable;
    return kernel;
}

constexpr uint32_t kSha256Oid[] = {2, 16, 840, 1, 101, 3, 4, 2, 1};

constexpr uint32_t kSha256Initial[] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

constexpr BlockHashSpec kSha256Spec = {
    64, false,          LengthField::Big64,    DigestOrder::Big32,
    32, kSha256Initial, sizeof kSha256Initial, Sha256Kernel};

} // namespace

void Sha256Start(THashContext& context) {
    StartBlockHash(context, kSha256Spec);
}

void Sha256Feed(THashContext& context, const void* data, uint16_t length) {
    FeedBlockHash(context, kSha256Spec, data, length);
}

void Sha256FeedLong(THashContext& context, const void* data, int32_t length) {
    FeedBlockHash(context, kSha256Spec, data, length);
}

void Sha256FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                      int32_t bitCount) {
    FinishBlockHash(context, kSha256Spec, digest, lastBits, bitCount);
}

void Sha256FinishDigest(THashContext& context, THashDigest& digest) {
    FinishBlockHash(context, kSha256Spec, digest, 0, 0);
}

void Sha256Finish(THashContext& context, TSha256Digest& digest) {
    FinishBlockHashTyped(context, kSha256Spec, digest);
}

constinit const THashDescriptor kSha256Descriptor =
    MakeHashDescriptor(kHashIdSha256, "SHA256", 64, 32, Sha256Start, Sha256FeedLong,
                       Sha256FinishDigest, Sha256FinishBits, kSha256Oid);
