// AES counter-mode kernel with the processor's AES instructions: eight blocks go through each
// round together, so the rounds of one block wait in the pipeline while the others' run. Only
// called after the CPUID check.

#include "crypto/CipherKernels.h"

#include <cstring>
#include <immintrin.h>

namespace crypto_detail {

namespace {

uint64_t LoadBigEndian64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

// The counter block high:low + step as the instructions read it (bytes in big-endian order).
__attribute__((target("sse2"), always_inline)) inline __m128i
CounterBlock(uint64_t high, uint64_t low, uint64_t step) {
    const uint64_t l = low + step;
    const uint64_t h = high + (l < low ? 1 : 0);
    return _mm_set_epi64x(static_cast<long long>(__builtin_bswap64(l)),
                          static_cast<long long>(__builtin_bswap64(h)));
}

} // namespace

__attribute__((target("aes,ssse3"))) void AesCounterBlocksAesNi(const TAesContext& context,
                                                                const uint8_t counter[16],
                                                                uint8_t* out, size_t count) {
    // The round keys are kept as big-endian words; the instructions take them as bytes.
    const __m128i wordSwap = _mm_set_epi8(12, 13, 14, 15, 8, 9, 10, 11, 4, 5, 6, 7, 0, 1, 2, 3);
    const int rounds = context.rounds;
    __m128i keys[15];
    for (int r = 0; r <= rounds; ++r)
        keys[r] = _mm_shuffle_epi8(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(context.roundKeys + 4 * r)), wordSwap);
    uint64_t high = LoadBigEndian64(counter), low = LoadBigEndian64(counter + 8);
    constexpr size_t kWidth = 8;
    while (count > 0) {
        __m128i b[kWidth];
#pragma GCC unroll 8
        for (size_t j = 0; j < kWidth; ++j)
            b[j] = _mm_xor_si128(CounterBlock(high, low, j), keys[0]);
        for (int r = 1; r < rounds; ++r) {
            const __m128i key = keys[r];
#pragma GCC unroll 8
            for (size_t j = 0; j < kWidth; ++j)
                b[j] = _mm_aesenc_si128(b[j], key);
        }
#pragma GCC unroll 8
        for (size_t j = 0; j < kWidth; ++j)
            b[j] = _mm_aesenclast_si128(b[j], keys[rounds]);
        const size_t blocks = count < kWidth ? count : kWidth;
        for (size_t j = 0; j < blocks; ++j, out += 16)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out), b[j]);
        count -= blocks;
        const uint64_t before = low;
        low += kWidth;
        if (low < before) ++high;
    }
}

} // namespace crypto_detail
