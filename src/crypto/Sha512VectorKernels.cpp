// SHA-512 kernels for processors with AVX2 or AVX-512: the message schedule moves to the vector
// units, where it runs beside the scalar rounds, two blocks at a time. Only called after the
// CPUID check.

#include "crypto/BlockHashEngine.h"
#include "crypto/HashKernels.h"
#include "crypto/Sha512Constants.h"

#include <cstring>
#include <immintrin.h>
#include <utility>

namespace crypto_detail {

namespace {

__attribute__((target("bmi2"), always_inline)) inline uint64_t Rotr(uint64_t v, int n) {
    return (v >> n) | (v << (64 - n));
}

// One round, ordered to keep the dependency chains short: Sigma0(a) of a round is added to
// that round's h at the start of the next round (where it is a); Ch is (e & f) + (~e & g) on
// disjoint bits; Maj is b ^ ((a ^ b) & (b ^ c)), whose b ^ c is the previous round's a ^ b.
__attribute__((target("bmi2"), always_inline)) inline void
Round(uint64_t& a, uint64_t b, uint64_t& d, uint64_t e, uint64_t f, uint64_t g, uint64_t& h,
      uint64_t wk, uint64_t& sigma0, uint64_t& bc) {
    a += sigma0;
    h += wk;
    h += (e & f) + (~e & g);
    h += Rotr(e, 14) ^ Rotr(e, 18) ^ Rotr(e, 41);
    d += h;
    uint64_t ab = a ^ b;
    sigma0 = Rotr(a, 28) ^ Rotr(a, 34) ^ Rotr(a, 39);
    h += b ^ (bc & ab);
    bc = ab;
}

// Round i of eight: the working variables rotate by position in s instead of being moved.
#define SHA512_ROUND(s, i, wk)                                                                     \
    Round(s[(8 - (i)) & 7], s[(9 - (i)) & 7], s[(11 - (i)) & 7], s[(12 - (i)) & 7],                \
          s[(13 - (i)) & 7], s[(14 - (i)) & 7], s[(15 - (i)) & 7], wk, sigma0, bc)

#define SHA512_VECTOR_TARGET "avx2,bmi,bmi2"
#define SHA512_SMALL_SIGMA(x, r1, r2, s)                                                           \
    _mm_xor_si128(_mm_xor_si128(_mm_or_si128(_mm_srli_epi64(x, r1), _mm_slli_epi64(x, 64 - r1)),   \
                                _mm_or_si128(_mm_srli_epi64(x, r2), _mm_slli_epi64(x, 64 - r2))),  \
                  _mm_srli_epi64(x, s))
#define SHA512_SMALL_SIGMA_PAIR(x, r1, r2, s)                                                      \
    _mm256_xor_si256(                                                                              \
        _mm256_xor_si256(                                                                          \
            _mm256_or_si256(_mm256_srli_epi64(x, r1), _mm256_slli_epi64(x, 64 - r1)),              \
            _mm256_or_si256(_mm256_srli_epi64(x, r2), _mm256_slli_epi64(x, 64 - r2))),             \
        _mm256_srli_epi64(x, s))
namespace avx2 {
#include "crypto/Sha512VectorKernel.inc"
} // namespace avx2
#undef SHA512_VECTOR_TARGET
#undef SHA512_SMALL_SIGMA
#undef SHA512_SMALL_SIGMA_PAIR

// AVX-512 rotates in one instruction and folds three-way exclusive or into one.
#define SHA512_VECTOR_TARGET "avx2,bmi,bmi2,avx512f,avx512vl"
#define SHA512_SMALL_SIGMA(x, r1, r2, s)                                                           \
    _mm_ternarylogic_epi64(_mm_ror_epi64(x, r1), _mm_ror_epi64(x, r2), _mm_srli_epi64(x, s), 0x96)
#define SHA512_SMALL_SIGMA_PAIR(x, r1, r2, s)                                                      \
    _mm256_ternarylogic_epi64(_mm256_ror_epi64(x, r1), _mm256_ror_epi64(x, r2),                    \
                              _mm256_srli_epi64(x, s), 0x96)
namespace avx512 {
#include "crypto/Sha512VectorKernel.inc"
} // namespace avx512

} // namespace

void Sha512BlocksAvx2(TBlockHashContext& c, const uint8_t* blocks, size_t count) {
    avx2::Blocks(c, blocks, count);
}

void Sha512BlocksAvx512(TBlockHashContext& c, const uint8_t* blocks, size_t count) {
    avx512::Blocks(c, blocks, count);
}

} // namespace crypto_detail
