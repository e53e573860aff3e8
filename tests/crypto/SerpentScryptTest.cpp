/*
 * Checks the Serpent block cipher, its counter mode and the scrypt key derivation, by known
 * answers and by decrypting what was encrypted. SerpentExpandKey prepares a context for single
 * blocks and SerpentCtrStart one for a stream, whose position the context keeps between calls.
 */
#include "CipherTestHelpers.h"
#include "crypto/Scrypt.h"
#include "crypto/Serpent.h"

#include <cstring>
#include <gtest/gtest.h>

namespace serpent_scrypt_tests {

using namespace cipher_test;

namespace {

// Known answers computed with Debian's libgcrypt.
TEST(Serpent, ZeroKeyZeroBlockKnownAnswer) {
    const Bytes key(32, 0);
    Bytes block(16, 0);
    TSerpentContext context;
    ASSERT_EQ(SerpentExpandKey(key.data(), 256, context), kCipherOk);
    // Input and output are the same buffer, so the cipher must work in place.
    SerpentEncryptBlock(context, block.data(), block.data());
    EXPECT_EQ(ToHex(block), "49672ba898d98df95019180445491089");
}

TEST(Serpent, CounterModeIsItsOwnInverseAndContinuesAcrossCalls) {
    const Bytes key(32, 7), iv(16, 3);
    Bytes plain(100);
    for (size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 31);
    TSerpentContext a, b;
    ASSERT_EQ(SerpentCtrStart(key.data(), 256, iv.data(), a), kCipherOk);
    Bytes cipher = plain;
    // 33 bytes are two blocks of 16 and one byte more, so the next call must first use the other
    // 15 key stream bytes of the third block.
    SerpentCtrCrypt(cipher.data(), cipher.data(), 33, a); // split at an odd place
    SerpentCtrCrypt(cipher.data() + 33, cipher.data() + 33, 67, a);
    EXPECT_NE(cipher, plain);
    ASSERT_EQ(SerpentCtrStart(key.data(), 256, iv.data(), b), kCipherOk);
    // One call over all 100 bytes undoes the two calls above only if the second went on exactly
    // where the first ended.
    SerpentCtrCrypt(cipher.data(), cipher.data(), 100, b);
    EXPECT_EQ(cipher, plain);
    EXPECT_EQ(SerpentExpandKey(key.data(), 100, a), kCipherBadKeySize);
}

TEST(Scrypt, Rfc7914Vectors) {
    struct Case {
        const char* password;
        const char* salt;
        uint64_t n;
        uint32_t r, p;
        const char* expected;
    } cases[] = {
        {"", "", 16, 1, 1,
         "77d6576238657b203b19ca42c18a0497f16b4844e3074ae8dfdffa3fede21442fcd0069ded0948f8326a753a0"
         "f"
         "c81f17e8d3e0fb2e0d3628cf35e20c38d18906"},
        {"password", "NaCl", 1024, 8, 16,
         "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b3731622eaf30d92e22a3886ff109279"
         "d"
         "9830dac727afb94a83ee6d8360cbdfa2cc0640"},
    };
    for (const Case& c : cases) {
        Bytes out(64);
        ASSERT_EQ(DeriveKeyScrypt(c.password, uint16_t(strlen(c.password)), c.salt,
                                  int32_t(strlen(c.salt)), c.n, c.r, c.p, out.data(), 64),
                  kScryptOk);
        EXPECT_EQ(ToHex(out), c.expected) << c.password;
    }
    Bytes out(16);
    // scrypt needs a power of two above 1 as its cost, and 1000 is none.
    EXPECT_EQ(DeriveKeyScrypt("x", 1, "y", 1, 1000, 1, 1, out.data(), 16), kScryptBadParameters);
}

} // namespace

} // namespace serpent_scrypt_tests
