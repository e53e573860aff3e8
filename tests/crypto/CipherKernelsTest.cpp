/*
 * Holds the processor-specific key stream kernels of Serpent and AES to the portable code, and the
 * streaming counter mode to a key stream built block by block. The kernels take an expanded key
 * and a first counter and write whole blocks, while the streaming calls take any number of bytes
 * and go on where the last call ended, so their Start must come first. Both are run from counters
 * chosen to carry. Keys and data are drawn anew in each run, and failure messages print the
 * counter.
 */
#include "crypto/CipherKernels.h"

#include "CipherTestHelpers.h"
#include "crypto/CounterMode.h"
#include "crypto/CpuFeatures.h"

#include <cstring>
#include <functional>
#include <gtest/gtest.h>

namespace cipher_kernels_tests {

using namespace cipher_test;

namespace {

// Counter blocks where the increments carry: none, from the low 64 bits into the high ones,
// and around the whole 128 bits.
std::vector<Bytes> AwkwardCounters() {
    // The last byte counts the ones. From F5 the low half reaches all FF at block 10 and carries
    // into the high half at block 11; from FA the whole counter is zero again at block 6. So a run
    // of 8 blocks already meets the wrap, and one of 15 the carry.
    Bytes carry64(16, 0);
    std::memset(carry64.data() + 8, 0xFF, 8);
    carry64[15] = 0xF5;
    Bytes wrap(16, 0xFF);
    wrap[15] = 0xFA;
    return {RandomBytes(16), carry64, wrap};
}

// The key stream of count blocks from counter, one block at a time.
Bytes StreamOf(const std::function<void(const uint8_t*, uint8_t*)>& encrypt, Bytes counter,
               size_t count) {
    // The counter comes in by value, so stepping it here leaves the caller's starting counter as
    // it was.
    Bytes stream(16 * count);
    for (size_t i = 0; i < count; ++i) {
        // Encrypting before the increment makes block 0 the encryption of the starting counter
        // itself.
        encrypt(counter.data(), stream.data() + 16 * i);
        IncrementCounterBlock(counter.data());
    }
    return stream;
}

// Every processor-specific kernel that this machine can run writes the key stream of the
// portable code, for runs shorter and longer than its width and across counter carries.
TEST(CipherKernels, FastKernelsMatchPortableCode) {
    using namespace crypto_detail;
    const CpuFeatures& cpu = GetCpuFeatures();
    const Bytes key = RandomBytes(32);
    TSerpentContext serpent;
    ASSERT_EQ(SerpentExpandKey(key.data(), 256, serpent), kCipherOk);
    // Still without a key here: the table below captures both contexts by reference, so each
    // AesExpandKey in the loop changes what the AES entries work with.
    TAesContext aes;
    const struct {
        const char* name;
        bool available;
        std::function<void(const uint8_t*, uint8_t*, size_t)> portable, fast;
    } kernels[] = {
        {"Serpent SSE2", true,
         [&](const uint8_t* c, uint8_t* o, size_t n) {
             SerpentCounterBlocksPortable(serpent, c, o, n);
         },
         [&](const uint8_t* c, uint8_t* o, size_t n) {
             SerpentCounterBlocksSse2(serpent, c, o, n);
         }},
        {"Serpent AVX2", cpu.avx2,
         [&](const uint8_t* c, uint8_t* o, size_t n) {
             SerpentCounterBlocksPortable(serpent, c, o, n);
         },
         [&](const uint8_t* c, uint8_t* o, size_t n) {
             SerpentCounterBlocksAvx2(serpent, c, o, n);
         }},
        {"Serpent AVX-512", cpu.avx512vl,
         [&](const uint8_t* c, uint8_t* o, size_t n) {
             SerpentCounterBlocksPortable(serpent, c, o, n);
         },
         [&](const uint8_t* c, uint8_t* o, size_t n) {
             SerpentCounterBlocksAvx512(serpent, c, o, n);
         }},
        {"AES-NI", cpu.aesni && cpu.ssse3,
         [&](const uint8_t* c, uint8_t* o, size_t n) { AesCounterBlocksPortable(aes, c, o, n); },
         [&](const uint8_t* c, uint8_t* o, size_t n) { AesCounterBlocksAesNi(aes, c, o, n); }},
    };
    // The same 32 random bytes serve for each size, a shorter key being the leading bytes. The
    // Serpent entries repeat with an unchanged key but a fresh random counter.
    for (uint16_t aesBits : {128, 192, 256}) {
        ASSERT_EQ(AesExpandKey(key.data(), aesBits, aes), kCipherOk);
        for (const auto& kernel : kernels) {
            // A kernel must not run where its instructions are missing, as the processor would
            // stop the program.
            if (!kernel.available) continue;
            for (const Bytes& counter : AwkwardCounters())
                for (size_t count : {1, 3, 8, 15, 16, 17, 64, 100}) {
                    // One block more than asked for is set to 0xEE as a marker. With a count of 3,
                    // bytes 0 to 47 are compared and byte 48 must still be 0xEE; the spare block
                    // also takes up a small overrun.
                    Bytes expected(16 * count), got(16 * count + 16, 0xEE);
                    kernel.portable(counter.data(), expected.data(), count);
                    kernel.fast(counter.data(), got.data(), count);
                    EXPECT_EQ(ToHex(expected.data(), expected.size()),
                              ToHex(got.data(), expected.size()))
                        << kernel.name << " AES bits " << aesBits << " count " << count
                        << " counter " << ToHex(counter);
                    // Nothing is written past the blocks asked for.
                    EXPECT_EQ(got[16 * count], 0xEE) << kernel.name;
                }
        }
    }
}

// Counter mode over the kernels gives, for any split of the data into calls, the data
// exclusive-or the block-at-a-time key stream: what earlier archives and files were made with.
TEST(CipherKernels, CounterModeMatchesBlockAtATimeForAnySplit) {
    const Bytes key = RandomBytes(32);
    const Bytes data = RandomBytes(9000);
    // Each split must add up to 9000, the size of the data, or the pieces would leave a tail
    // untouched or run past the end. The small pieces end inside, at and just past a 16-byte
    // block, so leftover key stream has to be kept between calls.
    const std::vector<std::vector<int32_t>> splits = {
        {9000}, {1, 15, 16, 17, 33, 1024, 7894}, {7, 1009, 2000, 5984}, {16, 16, 32, 8936}};
    for (const Bytes& iv : AwkwardCounters()) {
        TSerpentContext serpent;
        TAesContext aes;
        ASSERT_EQ(SerpentExpandKey(key.data(), 256, serpent), kCipherOk);
        ASSERT_EQ(AesExpandKey(key.data(), 256, aes), kCipherOk);
        const struct {
            const char* name;
            std::function<void(const uint8_t*, uint8_t*)> block;
            std::function<void()> start;
            std::function<void(uint8_t*, int32_t)> crypt;
        } modes[] = {
            {"Serpent",
             [&](const uint8_t* in, uint8_t* out) { SerpentEncryptBlock(serpent, in, out); },
             [&] { SerpentCtrStart(key.data(), 256, iv.data(), serpent); },
             [&](uint8_t* d, int32_t n) { SerpentCtrCrypt(d, d, n, serpent); }},
            {"AES", [&](const uint8_t* in, uint8_t* out) { AesEncryptBlock(aes, in, out); },
             [&] { AesCtrStart(key.data(), 256, iv.data(), aes); },
             [&](uint8_t* d, int32_t n) { AesCtrCrypt(d, d, n, aes); }},
        };
        for (const auto& mode : modes) {
            // 9000 / 16 + 1 is 563 blocks or 9008 bytes: the extra one covers the last 8 bytes of
            // data.
            const Bytes stream = StreamOf(mode.block, iv, data.size() / 16 + 1);
            Bytes expected = data;
            for (size_t i = 0; i < data.size(); ++i)
                expected[i] ^= stream[i];
            for (const auto& split : splits) {
                // Starting again for each split puts the counter back to the iv and drops any key
                // stream left over from the split before.
                mode.start();
                Bytes got = data;
                size_t at = 0;
                for (int32_t piece : split) {
                    // The same pointer is passed as input and output, so this also covers
                    // encryption in place.
                    mode.crypt(got.data() + at, piece);
                    at += size_t(piece);
                }
                EXPECT_TRUE(got == expected)
                    << mode.name << " split of " << split.size() << " counter " << ToHex(iv);
            }
        }
    }
}

TEST(CipherKernels, AddingToACounterCarriesAcrossAllBytes) {
    // Counters are written with the most significant byte first. A low half of all FF plus 2
    // leaves 1 there and carries 1 into the high half, and a counter of all FF plus 1 wraps to
    // zero. The last case adds a number that fills all eight bytes: 0x10 + 0x123456789abcdef0 =
    // 0x123456789abcdf00.
    const struct {
        const char* counter;
        uint64_t add;
        const char* expected;
    } cases[] = {
        {"00000000000000000000000000000000", 1, "00000000000000000000000000000001"},
        {"000000000000000000000000000000ff", 1, "00000000000000000000000000000100"},
        {"0000000000000000ffffffffffffffff", 2, "00000000000000010000000000000001"},
        {"ffffffffffffffffffffffffffffffff", 1, "00000000000000000000000000000000"},
        {"00000000000000000000000000000010", 0x123456789abcdef0ULL,
         "0000000000000000123456789abcdf00"},
    };
    for (const auto& c : cases) {
        Bytes counter = FromHex(c.counter);
        AddToCounterBlock(counter.data(), c.add);
        EXPECT_EQ(ToHex(counter), c.expected) << c.counter;
    }
}

} // namespace

} // namespace cipher_kernels_tests
