/*
 * Keeps running checksums in plain integers that the caller owns. The CRC tables are built at
 * compile time from their polynomials, and the Feed functions fold data through them byte by byte,
 * except that CRC-32 and Adler-32 go through a kernel chosen once from the processor's features. A
 * register goes through Start, then Feed calls in data order, then Finish; how the data is cut
 * into pieces does not change the result.
 */
#include "crypto/Checksums.h"

#include "crypto/ChecksumKernels.h"
#include "crypto/CpuFeatures.h"

#include <cstring>

using namespace crypto_detail;

namespace {

// Each CRC's table, computed from its polynomial in the direction of its reflection.
constexpr std::array<uint16_t, 256> MakeCrc16Table() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        // The index byte starts at the top because this CRC takes the high bit first. Bits shifted
        // past bit 15 stay in the wider integer until the cast drops them: for i = 1, seven shifts
        // give 0x8000 and the eighth, after the cast, leaves 0x1021.
        unsigned crc = i << 8;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        t[i] = static_cast<uint16_t>(crc);
    }
    return t;
}

constexpr std::array<uint32_t, 256> MakeCrc24Table() {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 16;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 0x800000) ? (crc << 1) ^ 0x864CFB : crc << 1;
        t[i] = crc & 0xFFFFFF;
    }
    return t;
}

constexpr std::array<uint64_t, 256> MakeCrc64Table() {
    std::array<uint64_t, 256> t{};
    for (uint64_t i = 0; i < 256; ++i) {
        uint64_t crc = i << 56;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 63) ? (crc << 1) ^ 0x42F0E1EBA9EA3693ULL : crc << 1;
        t[i] = crc;
    }
    return t;
}

// Sixteen tables for CRC-32, so that sixteen bytes are folded in one step.
constexpr std::array<std::array<uint32_t, 256>, 16> MakeCrc32Tables() {
    std::array<std::array<uint32_t, 256>, 16> t{};
    for (uint32_t i = 0; i < 256; ++i) {
        // This CRC is reflected: the low bit goes first, so the index byte starts at the bottom
        // and the shifts go right.
        uint32_t crc = i;
        for (int k = 0; k < 8; ++k)
            crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
        t[0][i] = crc;
    }
    // t[k][i] is the effect of byte i with k zero bytes after it, made by pushing one more zero
    // byte through t[k - 1][i]. Table 0 must be complete before this.
    for (int k = 1; k < 16; ++k)
        for (uint32_t i = 0; i < 256; ++i)
            t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
    return t;
}

constexpr auto kCrc16Table = MakeCrc16Table();
constexpr auto kCrc24Table = MakeCrc24Table();
constexpr auto kCrc64Table = MakeCrc64Table();
alignas(64) constexpr auto kCrc32Tables = MakeCrc32Tables();

constexpr uint32_t kAdlerBase = 65521;
// The most bytes that keep s2 within 32 bits before a reduction (zlib's bound).
constexpr size_t kAdlerMaxStretch = 5552;

// Copying with memcpy permits any alignment. The value has the host's byte order, and the indexing
// in Crc32UpdatePortable needs the first byte to be the lowest.
inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

using Crc32Update = uint32_t (*)(uint32_t, const uint8_t*, size_t);
using Adler32Update = uint32_t (*)(uint32_t, const uint8_t*, size_t);

Crc32Update Crc32Kernel() {
    static const Crc32Update kernel =
        GetCpuFeatures().pclmul && GetCpuFeatures().sse41 ? Crc32UpdateClmul : Crc32UpdatePortable;
    return kernel;
}

Adler32Update Adler32Kernel() {
    static const Adler32Update kernel =
        GetCpuFeatures().ssse3 ? Adler32UpdateSsse3 : Adler32UpdatePortable;
    return kernel;
}

} // namespace

namespace crypto_detail {

uint32_t Crc32UpdatePortable(uint32_t crc, const uint8_t* p, size_t length) {
    const auto& t = kCrc32Tables;
    while (length >= 16) {
        // The old register mixes into the first four bytes only. A byte with n bytes after it in
        // the block uses t[n], so p[0] goes through t[15] and p[15] through t[0].
        uint32_t a = Load32(p) ^ crc, b = Load32(p + 4), c = Load32(p + 8), d = Load32(p + 12);
        crc = t[15][a & 0xFF] ^ t[14][(a >> 8) & 0xFF] ^ t[13][(a >> 16) & 0xFF] ^ t[12][a >> 24] ^
              t[11][b & 0xFF] ^ t[10][(b >> 8) & 0xFF] ^ t[9][(b >> 16) & 0xFF] ^ t[8][b >> 24] ^
              t[7][c & 0xFF] ^ t[6][(c >> 8) & 0xFF] ^ t[5][(c >> 16) & 0xFF] ^ t[4][c >> 24] ^
              t[3][d & 0xFF] ^ t[2][(d >> 8) & 0xFF] ^ t[1][(d >> 16) & 0xFF] ^ t[0][d >> 24];
        p += 16;
        length -= 16;
    }
    for (; length > 0; --length)
        crc = (crc >> 8) ^ t[0][(crc ^ *p++) & 0xFF];
    return crc;
}

uint32_t Adler32UpdatePortable(uint32_t adler, const uint8_t* p, size_t length) {
    uint32_t s1 = adler & 0xFFFF, s2 = adler >> 16;
    while (length > 0) {
        size_t stretch = length < kAdlerMaxStretch ? length : kAdlerMaxStretch;
        length -= stretch;
        for (; stretch >= 8; stretch -= 8, p += 8) {
#pragma GCC unroll 8
            for (int i = 0; i < 8; ++i) {
                s1 += p[i];
                s2 += s1;
            }
        }
        for (; stretch > 0; --stretch) {
            s1 += *p++;
            s2 += s1;
        }
        // Reducing both sums here lets the next stretch start low enough not to overflow, and
        // keeps each within 16 bits for the packing below.
        s1 %= kAdlerBase;
        s2 %= kAdlerBase;
    }
    return (s2 << 16) | s1;
}

} // namespace crypto_detail

void Adler32Start(uint32_t& adler) {
    adler = 1;
}

void Adler32Feed(uint32_t& adler, const void* data, uint16_t length) {
    if (length == 0 || !data) return;
    adler = Adler32Kernel()(adler, static_cast<const uint8_t*>(data), length);
}

void Adler32Finish(uint32_t&) {}

void Crc16Start(uint16_t& crc) {
    crc = 0;
}

void Crc16Feed(uint16_t& crc, const void* data, uint16_t length) {
    if (!data) return;
    auto* p = static_cast<const uint8_t*>(data);
    uint16_t r = crc;
    for (uint16_t i = 0; i < length; ++i)
        r = static_cast<uint16_t>(kCrc16Table[(r >> 8) ^ p[i]] ^ (r << 8));
    crc = r;
}

void Crc16Finish(uint16_t&) {}

void Crc24Start(uint32_t& crc) {
    crc = 0xB704CE;
}

void Crc24Feed(uint32_t& crc, const void* data, uint16_t length) {
    if (!data) return;
    auto* p = static_cast<const uint8_t*>(data);
    uint32_t r = crc;
    // Bits above the low 24 pile up in r, also between calls; the mask keeps them out of the
    // index, and Crc24Finish clears them.
    for (uint16_t i = 0; i < length; ++i)
        r = (r << 8) ^ kCrc24Table[((r >> 16) & 0xFF) ^ p[i]];
    crc = r;
}

void Crc24Finish(uint32_t& crc) {
    crc &= 0xFFFFFF;
}

void Crc24ToBytes(uint32_t crc, std::array<uint8_t, 3>& bytes) {
    bytes = {static_cast<uint8_t>(crc >> 16), static_cast<uint8_t>(crc >> 8),
             static_cast<uint8_t>(crc)};
}

void Crc32Start(uint32_t& crc) {
    crc = 0xFFFFFFFF;
}

void Crc32Feed(uint32_t& crc, const void* data, uint16_t length) {
    if (length == 0 || !data) return;
    crc = Crc32Kernel()(crc, static_cast<const uint8_t*>(data), length);
}

void Crc32Finish(uint32_t& crc) {
    crc = ~crc;
}

void Crc64Start(uint64_t& crc) {
    crc = ~uint64_t{0};
}

void Crc64Feed(uint64_t& crc, const void* data, uint16_t length) {
    if (!data) return;
    auto* p = static_cast<const uint8_t*>(data);
    uint64_t r = crc;
    // The shift leaves just the top byte of the 64-bit register, so the index needs no mask.
    for (uint16_t i = 0; i < length; ++i)
        r = (r << 8) ^ kCrc64Table[p[i] ^ (r >> 56)];
    crc = r;
}

void Crc64Finish(uint64_t& crc) {
    crc = ~crc;
}
