/*
 * Runs the Serpent block cipher in the forward direction and builds a counter-mode stream on it.
 * The key becomes 33 round subkeys in the context; starting a stream also stores the IV there as
 * the counter block and encrypts it into the key stream buffer. Crypting works on that same
 * context, so SerpentCtrStart has to succeed first. The shared counter-mode routine receives both
 * the single-block cipher and a vector kernel chosen once for the processor.
 */
#include "crypto/Serpent.h"

#include "crypto/CipherKernels.h"
#include "crypto/CounterMode.h"
#include "crypto/CpuFeatures.h"

#include <cstring>

namespace {

#define SERPENT_INLINE inline
#include "crypto/SerpentRounds.inc"
#undef SERPENT_INLINE

inline uint32_t Rotl(uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

// Turns a run-time box number into the compile-time argument that ApplySboxWords takes. The mask
// limits the number to 0 to 7, so default means box 7.
void ApplySbox(int box, uint32_t x[4]) {
    switch (box & 7) {
    case 0:
        ApplySboxWords<0>(x);
        break;
    case 1:
        ApplySboxWords<1>(x);
        break;
    case 2:
        ApplySboxWords<2>(x);
        break;
    case 3:
        ApplySboxWords<3>(x);
        break;
    case 4:
        ApplySboxWords<4>(x);
        break;
    case 5:
        ApplySboxWords<5>(x);
        break;
    case 6:
        ApplySboxWords<6>(x);
        break;
    default:
        ApplySboxWords<7>(x);
        break;
    }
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
    // Byte 16 is set for a 128-bit key and byte 24 for a 192-bit key; for 256 bits the index would
    // be 32, past the array.
    if (keyBits < 256) padded[keyBits / 8] = 1; // a short key is padded with a single 1 bit
    uint32_t w[140];
    for (int i = 0; i < 8; ++i)
        w[i] = LoadLe(padded + 4 * i);
    // The eight key words seed 132 further words, four for each of the 33 subkeys. The counter
    // mixed in is i - 8 because the key itself occupies w[0] to w[7].
    for (int i = 8; i < 140; ++i)
        w[i] = Rotl(w[i - 8] ^ w[i - 5] ^ w[i - 3] ^ w[i - 1] ^ 0x9e3779b9u ^ uint32_t(i - 8), 11);
    for (int k = 0; k < 33; ++k) {
        uint32_t x[4] = {w[8 + 4 * k], w[9 + 4 * k], w[10 + 4 * k], w[11 + 4 * k]};
        // The box number counts down and wraps: k = 0 takes box 3, k = 3 box 0, k = 4 gives -1 & 7
        // = 7, and k = 32 ends on box 3.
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
    EncryptWords(context.subkeys, x);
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

namespace crypto_detail {

// Writes bare key stream, block i being the encryption of counter + i. It steps a local copy, so
// the caller's counter block does not move.
void SerpentCounterBlocksPortable(const TSerpentContext& context, const uint8_t counter[16],
                                  uint8_t* out, size_t count) {
    uint8_t block[16];
    std::memcpy(block, counter, 16);
    for (size_t i = 0; i < count; ++i, out += 16) {
        SerpentEncryptBlock(context, block, out);
        IncrementCounterBlock(block);
    }
}

} // namespace crypto_detail

namespace {

crypto_detail::TSerpentCounterBlocks SerpentKernel() {
    using namespace crypto_detail;
    // Initialized once, on the first call; the widest instruction set is tested first.
    static const TSerpentCounterBlocks kernel = [] {
        const CpuFeatures& cpu = GetCpuFeatures();
        if (cpu.avx512vl) return SerpentCounterBlocksAvx512;
        if (cpu.avx2) return SerpentCounterBlocksAvx2;
        return SerpentCounterBlocksSse2; // SSE2 is part of the x86-64 baseline
    }();
    return kernel;
}

} // namespace

int32_t SerpentCtrCrypt(const void* src, void* dst, int32_t length, TSerpentContext& context) {
    const crypto_detail::TSerpentCounterBlocks kernel = SerpentKernel();
    return CounterModeCryptMany(
        src, dst, length, context.counterBlock, context.keyStreamBlock, context.bufferIndex,
        [&context](const uint8_t* in, uint8_t* out) { SerpentEncryptBlock(context, in, out); },
        [&context, kernel](const uint8_t* first, uint8_t* out, size_t count) {
            kernel(context, first, out, count);
        });
}
