/*
 * Checks AES and Twofish, first as single-block ciphers against published answers, then as
 * counter-mode streams. Expanding a key fills a context that the block calls use; the counter-mode
 * start also takes a 16-byte starting counter, and each crypt call then moves the context on, so
 * calls on one context must follow the order of the data. The stream tests compare one-call and
 * piecewise runs, the carry of the counter, and the output of the openssl program.
 */
#include "CipherTestHelpers.h"
#include "crypto/Aes.h"
#include "crypto/CounterMode.h"
#include "crypto/Twofish.h"
#include "platform/ChildProcess.h"
#include "support/TempFolder.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace block_cipher_tests {

using namespace cipher_test;

namespace {

// One block test in hex. The length of key picks the key size, and cipher is compared as text, so
// it must be written in the lower case that ToHex gives.
struct KnownAnswer {
    const char* key;
    const char* plain;
    const char* cipher;
};

// The key size is passed in bits: 32 hex digits make 16 bytes, hence 128.
std::string AesEncryptHex(const KnownAnswer& test) {
    Bytes key = FromHex(test.key), block = FromHex(test.plain);
    TAesContext context;
    EXPECT_EQ(AesExpandKey(key.data(), static_cast<uint16_t>(key.size() * 8), context), 0);
    AesEncryptBlock(context, block.data(), block.data()); // in place
    return ToHex(block);
}

// Writes to a separate output buffer, where the AES helper above encrypts in place.
std::string TwofishEncryptHex(const KnownAnswer& test) {
    Bytes key = FromHex(test.key), block = FromHex(test.plain);
    TTwofishContext context;
    EXPECT_EQ(TwofishExpandKey(key.data(), static_cast<uint16_t>(key.size() * 8), context), 0);
    Bytes out(16);
    TwofishEncryptBlock(context, block.data(), out.data());
    return ToHex(out);
}

} // namespace

TEST(Aes, KnownAnswersOfTheStandard) {
    const KnownAnswer tests[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
         "3925841d02dc09fbdc118597196a0b32"},
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
         "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
         "dda97ca4864cdfe06eaf70a0ec0d7191"},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
         "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
    };
    for (const KnownAnswer& test : tests)
        EXPECT_EQ(AesEncryptHex(test), test.cipher) << test.key;
}

TEST(Twofish, KnownAnswersOfTheSpecification) {
    const KnownAnswer tests[] = {
        // Zero keys and the first steps of the published chained table.
        {"00000000000000000000000000000000", "00000000000000000000000000000000",
         "9f589f5cf6122c32b6bfec2f2ae8c35a"},
        {"00000000000000000000000000000000", "9f589f5cf6122c32b6bfec2f2ae8c35a",
         "d491db16e7b1c39e86cb086b789f5419"},
        {"9f589f5cf6122c32b6bfec2f2ae8c35a", "d491db16e7b1c39e86cb086b789f5419",
         "019f9809de1711858faac3a3ba20fbc3"},
        {"000000000000000000000000000000000000000000000000", "00000000000000000000000000000000",
         "efa71f788965bd4453f860178fc19101"},
        {"0000000000000000000000000000000000000000000000000000000000000000",
         "00000000000000000000000000000000", "57ff739d4dc92c1bd7fc01700cc8216f"},
        // The key-size examples with non-zero keys.
        {"0123456789abcdeffedcba98765432100011223344556677", "00000000000000000000000000000000",
         "cfd1d2e5a9be9cdf501f13b892bd2248"},
        {"0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff",
         "00000000000000000000000000000000", "37527be0052334b89f0cfccae87cfa20"},
    };
    for (const KnownAnswer& test : tests)
        EXPECT_EQ(TwofishEncryptHex(test), test.cipher) << test.key << " " << test.plain;
}

TEST(Twofish, ChainedTableOf49StepsFor128BitKeys) {
    // Each step encrypts the previous ciphertext under the one before it as the key.
    Bytes key(16, 0), plain(16, 0), cipher(16);
    // Steps 1 to 3 repeat the first three rows of the table above: zero key and zero block give
    // 9f589f5c..., that block under the zero key gives d491db16..., and that one under key
    // 9f589f5c... gives 019f9809.... An error in any step changes the inputs of the later ones, so
    // the one comparison at the end covers the whole chain.
    for (int step = 1; step <= 49; ++step) {
        TTwofishContext context;
        ASSERT_EQ(TwofishExpandKey(key.data(), 128, context), 0);
        TwofishEncryptBlock(context, plain.data(), cipher.data());
        // key must take the old plain before the next line overwrites it.
        key = plain;
        plain = cipher;
    }
    EXPECT_EQ(ToHex(cipher), "5d9d4eeffa9151575524f115815a12e0");
}

TEST(BlockCiphers, RefuseOtherKeySizesAndAbsentBuffers) {
    const uint8_t key[32] = {};
    TAesContext aes;
    TTwofishContext twofish;
    EXPECT_EQ(AesExpandKey(key, 100, aes), kCipherBadKeySize);
    EXPECT_EQ(TwofishExpandKey(key, 100, twofish), kCipherBadKeySize);
    const uint8_t iv[16] = {};
    ASSERT_EQ(AesCtrStart(key, 256, iv, aes), 0);
    // Null buffers are refused when there are bytes to process, but a length of 0 succeeds even
    // with them.
    EXPECT_EQ(AesCtrCrypt(nullptr, nullptr, 5, aes), kCipherNoData);
    EXPECT_EQ(AesCtrCrypt(nullptr, nullptr, 0, aes), kCipherOk);
    ASSERT_EQ(TwofishCtrStart(key, 256, iv, twofish), 0);
    EXPECT_EQ(TwofishCtrCrypt(nullptr, nullptr, 5, twofish), kCipherNoData);
}

TEST(CounterMode, CounterWrapsAcrossAll128Bits) {
    uint8_t counter[16];
    std::memset(counter, 0xFF, 16);
    IncrementCounterBlock(counter);
    EXPECT_EQ(ToHex(counter, 16), std::string(32, '0'));
    // The carry runs from the last byte towards the first.
    Bytes partial = FromHex("00000000000000000000ffffffffffff");
    // The six FF bytes at the end turn to 00 and the carry stops in byte 9, which goes from 00 to
    // 01.
    IncrementCounterBlock(partial.data());
    EXPECT_EQ(ToHex(partial), "00000000000000000001000000000000");

    // A stream that starts at all ones continues with the encryption of the zero block.
    Bytes key = RandomBytes(32);
    uint8_t iv[16];
    std::memset(iv, 0xFF, 16);
    TAesContext context;
    ASSERT_EQ(AesCtrStart(key.data(), 256, iv, context), 0);
    // Counter mode XORs the key stream into the data, so encrypting zeros yields the key stream
    // itself: bytes 0 to 15 come from the all-ones counter, bytes 16 to 31 from the wrapped one.
    Bytes stream(32, 0);
    ASSERT_EQ(AesCtrCrypt(stream.data(), stream.data(), 32, context), 0);
    TAesContext plain;
    AesExpandKey(key.data(), 256, plain);
    uint8_t zero[16] = {}, expected[16];
    AesEncryptBlock(plain, zero, expected);
    EXPECT_EQ(ToHex(stream.data() + 16, 16), ToHex(expected, 16));
}

TEST(CounterMode, AnySplitGivesTheSameStream) {
    // 40 bytes are two whole blocks and half of a third, so the stream also ends inside a block.
    const Bytes key = RandomBytes(32), iv = RandomBytes(16), message = RandomBytes(40);
    TAesContext whole, pieces;
    TTwofishContext twofishWhole, twofishPieces;
    AesCtrStart(key.data(), 256, iv.data(), whole);
    AesCtrStart(key.data(), 256, iv.data(), pieces);
    TwofishCtrStart(key.data(), 256, iv.data(), twofishWhole);
    TwofishCtrStart(key.data(), 256, iv.data(), twofishPieces);
    Bytes once(40), split = message, twofishOnce(40), twofishSplit = message;
    AesCtrCrypt(message.data(), once.data(), 40, whole);
    TwofishCtrCrypt(message.data(), twofishOnce.data(), 40, twofishWhole);
    size_t offset = 0;
    // The offsets after each piece are 1, 16, 32 and 40: a stop inside a block, the rest of that
    // block, one whole block, then a partial one. Unused key stream bytes must therefore survive
    // between calls.
    for (int32_t piece : {1, 15, 16, 8}) {
        // In place, continuing where the previous call stopped.
        AesCtrCrypt(split.data() + offset, split.data() + offset, piece, pieces);
        TwofishCtrCrypt(twofishSplit.data() + offset, twofishSplit.data() + offset, piece,
                        twofishPieces);
        offset += piece;
    }
    EXPECT_EQ(ToHex(split), ToHex(once));
    EXPECT_EQ(ToHex(twofishSplit), ToHex(twofishOnce));
    EXPECT_NE(ToHex(once), ToHex(message));
    EXPECT_NE(ToHex(once), ToHex(twofishOnce));

    // Encrypting again gives the message back.
    TAesContext again;
    // Decryption is the same XOR, but it needs a freshly started context with the same key and
    // counter, since whole has already moved 40 bytes on.
    AesCtrStart(key.data(), 256, iv.data(), again);
    AesCtrCrypt(once.data(), once.data(), 40, again);
    EXPECT_EQ(ToHex(once), ToHex(message));
}

TEST(CounterMode, Aes256MatchesOpenSslOnA100KilobyteFile) {
    testing_support::TempFolder folder;
    const Bytes key = RandomBytes(32);
    // A counter close to a carry over several bytes, to compare the 128-bit increment too.
    Bytes iv = RandomBytes(16);
    // Bytes 6 to 14 are FF and the last is F0, so the first 16 blocks use F0 to FF in the last
    // byte. The block at offset 256 then carries through ten bytes into byte 5.
    std::memset(iv.data() + 6, 0xFF, 9);
    iv[15] = 0xF0;
    // The 7 extra bytes make 102407, which leaves a partial block at the end.
    const Bytes data = RandomBytes(100 * 1024 + 7);
    const std::string plainPath = folder.Write("plain.bin", std::string(data.begin(), data.end()));
    const std::string cipherPath = folder / "cipher.bin";
    // The key and counter are given directly as hex and counter mode adds no padding, so the
    // output file should be as long as the input. Where openssl cannot be run, the test fails
    // rather than being skipped.
    platform::ProcessOutcome outcome =
        platform::RunAndCapture({"openssl", "enc", "-aes-256-ctr", "-nosalt", "-K", ToHex(key),
                                 "-iv", ToHex(iv), "-in", plainPath, "-out", cipherPath});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    std::ifstream file(cipherPath, std::ios::binary);
    const Bytes expected((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());

    TAesContext context;
    ASSERT_EQ(AesCtrStart(key.data(), 256, iv.data(), context), 0);
    Bytes ours(data.size());
    // In pieces of the size the program reads files in, with an odd piece first.
    size_t offset = 0;
    // The pieces are 7, three times 32767, then the remaining 4099 bytes. They start at offsets 0,
    // 7, 32774, 65541 and 98308, so each one after the first begins inside a block.
    for (size_t piece = 7; offset < data.size(); piece = 32767) {
        const size_t count = std::min(piece, data.size() - offset);
        ASSERT_EQ(AesCtrCrypt(data.data() + offset, ours.data() + offset,
                              static_cast<int32_t>(count), context),
                  0);
        offset += count;
    }
    ASSERT_EQ(expected.size(), ours.size());
    // Compared as one true or false, so a mismatch does not print the contents of both buffers.
    EXPECT_TRUE(expected == ours);
}

} // namespace block_cipher_tests
