/*
 * Checks the checksum functions against fixed results for a short string, against a portable or
 * hand-written computation of the same sum, and against themselves with the data cut differently.
 * A checksum is a plain integer that Start sets, Feed updates in place and Finish completes, so
 * the calls depend on that order. Feed takes a 16-bit length, so longer data has to be cut up
 * first.
 */
#include "crypto/ChecksumKernels.h"
#include "crypto/Checksums.h"
#include "crypto/CpuFeatures.h"
#include "support/RandomBytes.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace checksum_tests {

using testing_support::RandomBytes;

namespace {

const std::string kCheck = "123456789";

// The piece size must be 1 to 65535: with 0 the loop would never advance, and a larger one would
// lose its upper bits in the cast. 65535 bytes in pieces of 1000 make 65 full calls and one of
// 535; empty data makes no call.
template <typename Register, typename Feed>
void FeedInPieces(Register& r, const std::string& data, size_t piece, Feed feed) {
    for (size_t at = 0; at < data.size(); at += piece)
        feed(r, data.data() + at, static_cast<uint16_t>(std::min(piece, data.size() - at)));
}

} // namespace

TEST(Checksums, CheckValuesOfTheCatalogueVariants) {
    uint32_t adler;
    Adler32Start(adler);
    Adler32Feed(adler, kCheck.data(), 9);
    Adler32Finish(adler);
    EXPECT_EQ(adler, 0x091E01DEu);

    uint16_t crc16;
    Crc16Start(crc16);
    Crc16Feed(crc16, kCheck.data(), 9);
    Crc16Finish(crc16);
    EXPECT_EQ(crc16, 0x31C3);

    uint32_t crc24;
    Crc24Start(crc24);
    Crc24Feed(crc24, kCheck.data(), 9);
    Crc24Finish(crc24);
    EXPECT_EQ(crc24, 0x21CF02u);
    // The bytes come out most significant first, so 0x21CF02 becomes 21, CF, 02.
    std::array<uint8_t, 3> bytes;
    Crc24ToBytes(crc24, bytes);
    EXPECT_EQ(bytes, (std::array<uint8_t, 3>{0x21, 0xCF, 0x02}));

    uint32_t crc32;
    Crc32Start(crc32);
    Crc32Feed(crc32, kCheck.data(), 9);
    Crc32Finish(crc32);
    EXPECT_EQ(crc32, 0xCBF43926u);

    uint64_t crc64;
    Crc64Start(crc64);
    Crc64Feed(crc64, kCheck.data(), 9);
    Crc64Finish(crc64);
    EXPECT_EQ(crc64, 0x62EC59E3F1A4F00AULL);
}

TEST(Checksums, Crc24NeverKeepsBitsAboveBit23) {
    const std::string data = RandomBytes(1000, 5);
    for (size_t len : {1u, 2u, 3u, 17u, 1000u}) {
        uint32_t crc;
        Crc24Start(crc);
        Crc24Feed(crc, data.data(), static_cast<uint16_t>(len));
        Crc24Finish(crc);
        // The register is 32 bits wide but the checksum only 24, so a stray carry would show in
        // the top byte.
        EXPECT_EQ(crc >> 24, 0u) << len;
    }
}

TEST(Checksums, Adler32OfLongRunsOfFfStaysExact) {
    // 0xFF bytes drive both sums up fastest: the reductions must come in time.
    const std::string ff(70000, '\xFF');
    uint32_t whole, byByte;
    Adler32Start(whole);
    FeedInPieces(whole, ff.substr(0, 10000), 65535, Adler32Feed);
    Adler32Start(byByte);
    FeedInPieces(byByte, ff.substr(0, 10000), 1, Adler32Feed);
    EXPECT_EQ(whole, byByte);
    // RFC 1950 by its definition, summed with 64-bit numbers.
    uint64_t s1 = 1, s2 = 0;
    // The first byte gives s1 = 256 and s2 = 256: s2 must add the s1 that already holds the new
    // byte.
    for (int i = 0; i < 10000; ++i) {
        s1 = (s1 + 255) % 65521;
        s2 = (s2 + s1) % 65521;
    }
    // Both sums are below 65521, so each fits 16 bits and s2 can sit above s1 without overlap.
    EXPECT_EQ(whole, static_cast<uint32_t>((s2 << 16) | s1));
    EXPECT_EQ(crypto_detail::Adler32UpdatePortable(1, reinterpret_cast<const uint8_t*>(ff.data()),
                                                   ff.size()),
              crypto_detail::Adler32UpdateSsse3(1, reinterpret_cast<const uint8_t*>(ff.data()),
                                                ff.size()));
}

TEST(Checksums, FastKernelsMatchPortableAtEveryOffsetAndLength) {
    const auto& cpu = GetCpuFeatures();
    if (!cpu.pclmul || !cpu.sse41 || !cpu.ssse3) GTEST_SKIP() << "no SIMD kernels here";
    const std::string data = RandomBytes(20000, 9);
    const auto* p = reinterpret_cast<const uint8_t*>(data.data());
    for (size_t offset = 0; offset < 16; ++offset) {
        // The lengths lie around 16, 64 and 128 bytes and around 5552, the longest run whose Adler
        // sums fit 32 bits before a reduction. The farthest read ends at 15 + 19000, inside the
        // 20000 bytes.
        for (size_t len : {0u, 1u, 15u, 16u, 63u, 64u, 65u, 127u, 128u, 200u, 1000u, 5551u, 5552u,
                           5553u, 11104u, 19000u}) {
            EXPECT_EQ(crypto_detail::Crc32UpdateClmul(0x12345678, p + offset, len),
                      crypto_detail::Crc32UpdatePortable(0x12345678, p + offset, len))
                << offset << " " << len;
            // This start has both halves at 1, so the kernels must also carry on from a nonzero
            // second sum.
            EXPECT_EQ(crypto_detail::Adler32UpdateSsse3(0x00010001, p + offset, len),
                      crypto_detail::Adler32UpdatePortable(0x00010001, p + offset, len))
                << offset << " " << len;
        }
    }
}

TEST(Checksums, PiecesGiveTheSameResultAsOneFeed) {
    const std::string data = RandomBytes(65535, 4);
    for (size_t piece : {1u, 7u, 64u, 1000u, 32767u}) {
        uint32_t a1, a2, c1, c2;
        uint64_t d1, d2;
        Adler32Start(a1);
        Adler32Start(a2);
        Crc32Start(c1);
        Crc32Start(c2);
        Crc64Start(d1);
        Crc64Start(d2);
        FeedInPieces(a1, data, 65535, Adler32Feed);
        FeedInPieces(a2, data, piece, Adler32Feed);
        FeedInPieces(c1, data, 65535, Crc32Feed);
        FeedInPieces(c2, data, piece, Crc32Feed);
        FeedInPieces(d1, data, 65535, Crc64Feed);
        FeedInPieces(d2, data, piece, Crc64Feed);
        EXPECT_EQ(a1, a2) << piece;
        EXPECT_EQ(c1, c2) << piece;
        EXPECT_EQ(d1, d2) << piece;
    }
}

} // namespace checksum_tests
