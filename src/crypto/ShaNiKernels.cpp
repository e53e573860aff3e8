// SHA-1 and SHA-256 compression with the processor's SHA instructions. Only called after the
// CPUID check; the rest of the program is built for the x86-64 baseline.

#include "crypto/HashKernels.h"

#include <immintrin.h>

namespace crypto_detail {

// Defined in Sha256.cpp; type and length here must match that definition.
extern const uint32_t kSha256RoundConstants[64];

__attribute__((target("sha,sse4.1"))) void Sha256BlocksShaNi(TBlockHashContext& c,
                                                             const uint8_t* blocks, size_t count) {
    // Reverses the bytes inside each 32-bit word and keeps the word order, turning big-endian
    // message words into native ones.
    const __m128i byteSwap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    uint32_t* h = c.state.w32;
    __m128i tmp = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h));
    __m128i state1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(h + 4));
    tmp = _mm_shuffle_epi32(tmp, 0xB1);
    state1 = _mm_shuffle_epi32(state1, 0x1B);
    // The SHA-256 instructions want the state split this way rather than as ABCD and EFGH. The
    // letters run from the highest lane down.
    __m128i state0 = _mm_alignr_epi8(tmp, state1, 8); // ABEF
    state1 = _mm_blend_epi16(state1, tmp, 0xF0);      // CDGH
    const auto* k = reinterpret_cast<const __m128i*>(kSha256RoundConstants);

    for (; count > 0; --count, blocks += 64) {
        const __m128i abefSaved = state0;
        const __m128i cdghSaved = state1;
        __m128i m[4];
#pragma GCC unroll 16
        // Each pass does four rounds, so 16 passes make 64.
        for (int i = 0; i < 16; ++i) {
            if (i < 4)
                m[i] = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteSwap);
            __m128i msg = _mm_add_epi32(m[i & 3], _mm_loadu_si128(k + i));
            // Does two rounds with the low two words of msg. The result is the new ABEF, while the
            // old ABEF in state0 now serves as CDGH; the second call swaps the roles back.
            state1 = _mm_sha256rnds2_epu32(state1, state0, msg);
            // Finishes the next four schedule words by adding the words 7 back and the sigma1
            // terms. Pass 3 makes words 16 to 19 and pass 14 words 60 to 63.
            if (i >= 3 && i <= 14) {
                __m128i next =
                    _mm_add_epi32(m[(i + 1) & 3], _mm_alignr_epi8(m[i & 3], m[(i + 3) & 3], 4));
                m[(i + 1) & 3] = _mm_sha256msg2_epu32(next, m[i & 3]);
            }
            msg = _mm_shuffle_epi32(msg, 0x0E);
            state0 = _mm_sha256rnds2_epu32(state0, state1, msg);
            // Has to follow the step above, which still reads m[(i + 3) & 3] unmodified in the
            // same pass.
            if (i >= 1 && i <= 12) m[(i + 3) & 3] = _mm_sha256msg1_epu32(m[(i + 3) & 3], m[i & 3]);
        }
        state0 = _mm_add_epi32(state0, abefSaved);
        state1 = _mm_add_epi32(state1, cdghSaved);
    }

    tmp = _mm_shuffle_epi32(state0, 0x1B);       // FEBA
    state1 = _mm_shuffle_epi32(state1, 0xB1);    // DCHG
    state0 = _mm_blend_epi16(tmp, state1, 0xF0); // DCBA
    state1 = _mm_alignr_epi8(state1, tmp, 8);    // HGFE
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), state0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(h + 4), state1);
}

__attribute__((target("sha,sse4.1"))) void Sha1BlocksShaNi(TBlockHashContext& c,
                                                           const uint8_t* blocks, size_t count) {
    // Reverses all 16 bytes, so the first message word ends up in the highest lane, where the
    // SHA-1 instructions expect it.
    const __m128i byteSwap = _mm_set_epi64x(0x0001020304050607ULL, 0x08090a0b0c0d0e0fULL);
    uint32_t* h = c.state.w32;
    __m128i abcd = _mm_shuffle_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(h)), 0x1B);
    // The lower lanes must be zero: pass 0 adds the whole register to m[0], and only the top lane
    // may change there.
    __m128i e0 = _mm_set_epi32(static_cast<int>(h[4]), 0, 0, 0);

    for (; count > 0; --count, blocks += 64) {
        const __m128i abcdSaved = abcd;
        const __m128i eSaved = e0;
        __m128i e1;
        __m128i m[4];
#pragma GCC unroll 20
        for (int i = 0; i < 20; ++i) {
            if (i < 4)
                m[i] = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(blocks + 16 * i)), byteSwap);
            // The E inputs alternate between two registers, each holding the A of four rounds back.
            __m128i& eNow = (i & 1) ? e1 : e0;
            __m128i& eNext = (i & 1) ? e0 : e1;
            // At the start of a block E is ready to add; later passes hold an earlier A, which
            // sha1nexte first rotates by 30.
            if (i == 0)
                eNow = _mm_add_epi32(eNow, m[0]);
            else
                eNow = _mm_sha1nexte_epu32(eNow, m[i & 3]);
            // Saved before the rounds replace abcd.
            eNext = abcd;
            if (i >= 3 && i <= 18) m[(i + 1) & 3] = _mm_sha1msg2_epu32(m[(i + 1) & 3], m[i & 3]);
            // Five passes make 20 rounds, the span of one round function. The selector must be a
            // compile-time constant, hence the switch.
            switch (i / 5) {
            case 0:
                abcd = _mm_sha1rnds4_epu32(abcd, eNow, 0);
                break;
            case 1:
                abcd = _mm_sha1rnds4_epu32(abcd, eNow, 1);
                break;
            case 2:
                abcd = _mm_sha1rnds4_epu32(abcd, eNow, 2);
                break;
            default:
                abcd = _mm_sha1rnds4_epu32(abcd, eNow, 3);
                break;
            }
            if (i >= 1 && i <= 16) m[(i + 3) & 3] = _mm_sha1msg1_epu32(m[(i + 3) & 3], m[i & 3]);
            if (i >= 2 && i <= 17) m[(i + 2) & 3] = _mm_xor_si128(m[(i + 2) & 3], m[i & 3]);
        }
        // Rotates the A saved before the last four rounds into E and adds the block's starting E;
        // the lower lanes stay zero for the next block.
        e0 = _mm_sha1nexte_epu32(e0, eSaved);
        abcd = _mm_add_epi32(abcd, abcdSaved);
    }

    _mm_storeu_si128(reinterpret_cast<__m128i*>(h), _mm_shuffle_epi32(abcd, 0x1B));
    h[4] = static_cast<uint32_t>(_mm_extract_epi32(e0, 3));
}

} // namespace crypto_detail
