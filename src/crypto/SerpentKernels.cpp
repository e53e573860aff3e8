// Serpent counter-mode kernels that encrypt one block per 32-bit lane of vector registers: 8
// blocks with SSE2 and 16 with AVX2, in two registers a word so that two independent chains
// fill the pipeline, and 16 with AVX-512 in one. The AVX kernels are only called after the
// CPUID check.

#include "crypto/CipherKernels.h"

#include <cstring>

namespace {

// The counter blocks first .. first + count - 1 as the cipher's words, word i of block j at
// words[i * lanes + j].
void CounterWords(uint64_t high, uint64_t low, size_t lanes, uint32_t* words) {
    for (size_t j = 0; j < lanes; ++j) {
        const uint64_t l = low + j;
        const uint64_t h = high + (l < low ? 1 : 0);
        // The block is big-endian; the cipher reads its four words little-endian.
        words[j] = __builtin_bswap32(static_cast<uint32_t>(h >> 32));
        words[lanes + j] = __builtin_bswap32(static_cast<uint32_t>(h));
        words[2 * lanes + j] = __builtin_bswap32(static_cast<uint32_t>(l >> 32));
        words[3 * lanes + j] = __builtin_bswap32(static_cast<uint32_t>(l));
    }
}

uint64_t LoadBigEndian64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return __builtin_bswap64(v);
}

} // namespace

#define SERPENT_LANES_NAMESPACE serpent_sse2
#define SERPENT_LANES_TARGET "sse2"
#define SERPENT_LANES 8
#define SERPENT_LANES_NAME SerpentCounterBlocksSse2
#include "crypto/SerpentLanes.inc"
#undef SERPENT_LANES_NAMESPACE
#undef SERPENT_LANES_TARGET
#undef SERPENT_LANES
#undef SERPENT_LANES_NAME

#define SERPENT_LANES_NAMESPACE serpent_avx2
#define SERPENT_LANES_TARGET "avx2"
#define SERPENT_LANES 16
#define SERPENT_LANES_NAME SerpentCounterBlocksAvx2
#include "crypto/SerpentLanes.inc"
#undef SERPENT_LANES_NAMESPACE
#undef SERPENT_LANES_TARGET
#undef SERPENT_LANES
#undef SERPENT_LANES_NAME

// AVX-512 rotates a lane in one instruction.
#define SERPENT_LANES_NAMESPACE serpent_avx512
#define SERPENT_LANES_TARGET "avx2,avx512f,avx512vl"
#define SERPENT_LANES 16
#define SERPENT_LANES_NAME SerpentCounterBlocksAvx512
#include "crypto/SerpentLanes.inc"
