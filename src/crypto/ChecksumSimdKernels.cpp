// CRC-32 by carry-less multiplication and Adler-32 with SSSE3. Only called after the CPUID
// check; the rest of the program is built for the x86-64 baseline.

#include "crypto/ChecksumKernels.h"

#include <immintrin.h>

namespace crypto_detail {

namespace {

// Folds 128 bits of running remainder forward over 128 (or 512) bits and adds the next data.
__attribute__((target("pclmul,sse4.1"))) inline __m128i Fold(__m128i x, __m128i k, __m128i next) {
    __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

__attribute__((target("sse4.1"))) inline __m128i Load(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

} // namespace

// The reflected CRC-32 folding of Intel's "Fast CRC Computation Using PCLMULQDQ", ending in a
// Barrett reduction; the constants are powers of x modulo the polynomial 0x104C11DB7.
__attribute__((target("pclmul,sse4.1"))) uint32_t Crc32UpdateClmul(uint32_t crc, const uint8_t* p,
                                                                   size_t length) {
    if (length < 64) return Crc32UpdatePortable(crc, p, length);
    const __m128i k1k2 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
    const __m128i k3k4 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
    const __m128i k5 = _mm_set_epi64x(0, 0x0163cd6124);
    const __m128i poly = _mm_set_epi64x(0x01f7011641, 0x01db710641);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);

    __m128i x1 = _mm_xor_si128(Load(p), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = Load(p + 16), x3 = Load(p + 32), x4 = Load(p + 48);
    p += 64;
    length -= 64;
    while (length >= 64) {
        x1 = Fold(x1, k1k2, Load(p));
        x2 = Fold(x2, k1k2, Load(p + 16));
        x3 = Fold(x3, k1k2, Load(p + 32));
        x4 = Fold(x4, k1k2, Load(p + 48));
        p += 64;
        length -= 64;
    }
    x1 = Fold(x1, k3k4, x2);
    x1 = Fold(x1, k3k4, x3);
    x1 = Fold(x1, k3k4, x4);
    while (length >= 16) {
        x1 = Fold(x1, k3k4, Load(p));
        p += 16;
        length -= 16;
    }
    // 128 bits to 64, then to 32 (appending 32 zero bits), then Barrett reduction.
    __m128i t = _mm_clmulepi64_si128(x1, k3k4, 0x10);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), t);
    t = _mm_srli_si128(x1, 4);
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), k5, 0x00);
    x1 = _mm_xor_si128(x1, t);
    t = x1;
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x10);
    x1 = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), poly, 0x00);
    x1 = _mm_xor_si128(x1, t);
    crc = static_cast<uint32_t>(_mm_extract_epi32(x1, 1));
    return Crc32UpdatePortable(crc, p, length);
}

// Adler-32 over 32-byte blocks: byte sums by SAD, position-weighted sums by multiply-add, and
// the running s1 of earlier blocks gathered once per stretch.
__attribute__((target("ssse3"))) uint32_t Adler32UpdateSsse3(uint32_t adler, const uint8_t* p,
                                                             size_t length) {
    constexpr uint32_t base = 65521;
    constexpr size_t maxBlocks = 5552 / 32;
    uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
    size_t blocks = length / 32;
    length -= blocks * 32;
    const __m128i weightsHigh =
        _mm_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17);
    const __m128i weightsLow = _mm_setr_epi8(16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    while (blocks > 0) {
        size_t n = blocks < maxBlocks ? blocks : maxBlocks;
        blocks -= n;
        __m128i previousSums = _mm_cvtsi32_si128(static_cast<int>(s1 * n));
        __m128i sum2 = _mm_cvtsi32_si128(static_cast<int>(s2));
        __m128i sum1 = zero;
        for (; n > 0; --n, p += 32) {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
            previousSums = _mm_add_epi32(previousSums, sum1);
            sum1 = _mm_add_epi32(sum1, _mm_sad_epu8(a, zero));
            sum1 = _mm_add_epi32(sum1, _mm_sad_epu8(b, zero));
            sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_maddubs_epi16(a, weightsHigh), ones));
            sum2 = _mm_add_epi32(sum2, _mm_madd_epi16(_mm_maddubs_epi16(b, weightsLow), ones));
        }
        sum2 = _mm_add_epi32(sum2, _mm_slli_epi32(previousSums, 5));
        sum1 = _mm_add_epi32(sum1, _mm_shuffle_epi32(sum1, 0x4E));
        sum2 = _mm_add_epi32(sum2, _mm_shuffle_epi32(sum2, 0x4E));
        sum2 = _mm_add_epi32(sum2, _mm_shuffle_epi32(sum2, 0xB1));
        s1 = (s1 + static_cast<uint32_t>(_mm_cvtsi128_si32(sum1))) % base;
        s2 = static_cast<uint32_t>(_mm_cvtsi128_si32(sum2)) % base;
    }
    return Adler32UpdatePortable((s2 << 16) | s1, p, length);
}

} // namespace crypto_detail
