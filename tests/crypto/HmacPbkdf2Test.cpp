/*
 * Checks HMAC and PBKDF2 against published vectors, the openssl command and, where openssl cannot
 * serve, the HMAC definition worked out by hand. HmacHex takes a registry id and runs start, feed
 * and finish on one context. The PBKDF2 tests pass a descriptor from the same registry to
 * DeriveKeyPbkdf2 and compare the derived bytes. Guard values placed in the output buffers show
 * what a call has written, both past the requested length and after a refusal.
 */
#include "CipherTestHelpers.h"
#include "crypto/HashRegistry.h"
#include "crypto/Hmac.h"
#include "crypto/Pbkdf2.h"
#include "support/TempFolder.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <gtest/gtest.h>

namespace hmac_pbkdf2_tests {

using namespace cipher_test;

namespace {

std::string HmacHex(int32_t id, const Bytes& key, const std::string& data) {
    const THashDescriptor* desc = GetHashDescriptor(id);
    // ASSERT_NE would not compile in a function that returns a value, so the failure is recorded
    // here and the next line returns before the null descriptor is used.
    EXPECT_NE(desc, nullptr) << id;
    if (!desc) return {};
    THmacContext context;
    HmacStart(context, desc, key.data(), static_cast<uint16_t>(key.size()));
    HmacFeed(context, data.data(), static_cast<int32_t>(data.size()));
    THashDigest mac{};
    HmacFinish(context, mac);
    // The buffer has room for the longest digest; only digestLength bytes belong to this MAC, for
    // example 16 of them for MD5.
    return ToHex(mac.data(), desc->digestLength);
}

Bytes Repeat(uint8_t byte, size_t count) {
    return Bytes(count, byte);
}
Bytes Text(const std::string& text) {
    return Bytes(text.begin(), text.end());
}
// Gives 1, 2, 3 and so on, so Counting(25) is the key 0x01 to 0x19. Values would wrap to 0 at the
// 256th byte.
Bytes Counting(size_t count) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(i + 1);
    return bytes;
}

// The HMAC of openssl over data written to a file, in lower-case hex.
std::string OpenSslHmacHex(const std::string& digest, const Bytes& key, const Bytes& data) {
    // The folder object must outlive the openssl run, which reads the data from a file inside it.
    testing_support::TempFolder folder;
    const std::string path = folder.Write("data.bin", std::string(data.begin(), data.end()));
    platform::ProcessOutcome outcome =
        platform::RunAndCapture({"openssl", "mac", "-digest", digest, "-macopt",
                                 "hexkey:" + ToHex(key), "-in", path, "HMAC"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    return HexDigitsOf(outcome.output);
}

} // namespace

TEST(Hmac, VectorsOfRfc2202AndRfc4231) {
    // Goes with keys of 80 bytes for the 64-byte blocks of MD5 and SHA-1, and of 131 bytes for
    // SHA-256 and SHA-512. Each is longer than its block, 131 also exceeding the 128 of SHA-512,
    // so the key is hashed before use.
    const std::string largerKeyFirst = "Test Using Larger Than Block-Size Key - Hash Key First";
    const struct {
        int32_t id;
        Bytes key;
        std::string data;
        const char* mac;
    } tests[] = {
        {kHashIdMd5, Repeat(0x0b, 16), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {kHashIdMd5, Text("Jefe"), "what do ya want for nothing?",
         "750c783e6ab0b503eaa86e310a5db738"},
        {kHashIdMd5, Counting(25), std::string(50, '\xcd'), "697eaf0aca3a3aea3a75164746ffaa79"},
        {kHashIdMd5, Repeat(0xaa, 80), largerKeyFirst, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {kHashIdMd5, Repeat(0xaa, 80),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "6f630fad67cda0ee1fb1f562db3aa53e"},
        {kHashIdSha1, Repeat(0x0b, 20), "Hi There", "b617318655057264e28bc0b6fb378c8ef146be00"},
        {kHashIdSha1, Text("Jefe"), "what do ya want for nothing?",
         "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {kHashIdSha1, Repeat(0xaa, 20), std::string(50, '\xdd'),
         "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {kHashIdSha1, Counting(25), std::string(50, '\xcd'),
         "4c9007f4026250c6bc8414f9bf50c86c2d7235da"},
        {kHashIdSha1, Repeat(0xaa, 80), largerKeyFirst, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {kHashIdSha1, Repeat(0xaa, 80),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "e8e99d0f45237d786d6bbaa7965c7808bbff1a91"},
        {kHashIdSha256, Repeat(0x0b, 20), "Hi There",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {kHashIdSha256, Text("Jefe"), "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {kHashIdSha256, Counting(25), std::string(50, '\xcd'),
         "82558a389a443c0ea4cc819899f2083a85f0faa3e578f8077a2e3ff46729665b"},
        {kHashIdSha256, Repeat(0xaa, 131), largerKeyFirst,
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {kHashIdSha512, Repeat(0x0b, 20), "Hi There",
         "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cde"
         "daa833b7d6b8a702038b274eaea3f4e4be9d914eeb61f1702e696c203a126854"},
        {kHashIdSha512, Repeat(0xaa, 20), std::string(50, '\xdd'),
         "fa73b0089d56a284efb0f0756c890be9b1b5dbdd8ee81a3655f83e33b2279d39"
         "bf3e848279a722c806b485a47e67c807b946a337bee8942674278859e13292fb"},
        {kHashIdSha512, Repeat(0xaa, 131),
         "This is a test using a larger than block-size key and a larger than block-size data. "
         "The key needs to be hashed before being used by the HMAC algorithm.",
         "e37b6a775dc87dbaa4dfa9f96e5e3ffddebd71f8867289865df5a32d20cdc944"
         "b6022cac3c4982b10d5eeb55c3e4de15134676fb6de0446065c97440fa8c6a58"},
    };
    for (const auto& test : tests)
        EXPECT_EQ(HmacHex(test.id, test.key, test.data), test.mac)
            << "id " << test.id << " key " << ToHex(test.key);
}

TEST(Hmac, KeysAroundTheBlockLengthMatchOpenSsl) {
    // A key of exactly the block length is used as it is; one byte longer is hashed first.
    const struct {
        int32_t id;
        const char* digest;
    } hashes[] = {
        {kHashIdSha1, "SHA1"}, {kHashIdSha512, "SHA512"}, {kHashIdWhirlpool, "whirlpool"}};
    // With 300 bytes the message spans several blocks even for SHA-512, whose block has 128 bytes.
    const Bytes data = RandomBytes(300);
    for (const auto& hash : hashes) {
        const THashDescriptor* desc = GetHashDescriptor(hash.id);
        ASSERT_NE(desc, nullptr) << hash.digest;
        // For SHA-512 this gives keys of 0, 128 and 129 bytes, for the other two 0, 64 and 65.
        for (size_t keyLength :
             {size_t(0), size_t(desc->blockLength), size_t(desc->blockLength) + 1}) {
            const Bytes key = RandomBytes(keyLength);
            if (hash.id == kHashIdWhirlpool) {
                // openssl's HMAC refuses digests of the legacy provider; compare with the
                // definition instead: H(key ^ opad || H(key ^ ipad || data)).
                Bytes pad(desc->blockLength, 0);
                // Builds the block-long key: a longer key is replaced by its digest, a shorter one
                // is copied, and the rest stays zero. For Whirlpool a 65-byte key becomes a
                // 64-byte digest, which fills the block exactly.
                if (keyLength > desc->blockLength) {
                    THashDigest keyDigest{};
                    HashWholeBuffer(desc, keyDigest, key.data(), static_cast<int32_t>(keyLength));
                    std::copy_n(keyDigest.begin(), desc->digestLength, pad.begin());
                } else {
                    std::copy(key.begin(), key.end(), pad.begin());
                }
                // Both copies are taken from the unmasked pad, since each needs its own mask over
                // the whole block, zero filling included.
                Bytes inner = pad, outer = pad;
                for (uint8_t& b : inner)
                    b ^= 0x36;
                for (uint8_t& b : outer)
                    b ^= 0x5c;
                inner.insert(inner.end(), data.begin(), data.end());
                THashDigest digest{};
                HashWholeBuffer(desc, digest, inner.data(), static_cast<int32_t>(inner.size()));
                // The inner digest is appended to the outer block before the same variable
                // receives the outer result, so reusing it loses nothing.
                outer.insert(outer.end(), digest.begin(), digest.begin() + desc->digestLength);
                HashWholeBuffer(desc, digest, outer.data(), static_cast<int32_t>(outer.size()));
                EXPECT_EQ(HmacHex(hash.id, key, std::string(data.begin(), data.end())),
                          ToHex(digest.data(), desc->digestLength))
                    << keyLength;
            } else {
                EXPECT_EQ(HmacHex(hash.id, key, std::string(data.begin(), data.end())),
                          OpenSslHmacHex(hash.digest, key, data))
                    << hash.digest << " " << keyLength;
            }
        }
    }
}

// A null descriptor makes feed and finish do nothing. The caller's buffer keeps its old bytes, so
// a caller cannot take the absence of a crash as a sign that a MAC was made.
TEST(Hmac, WithoutDescriptorTheContextIsInert) {
    THmacContext context;
    HmacStart(context, nullptr, "key", 3);
    HmacFeed(context, "data", 4);
    THashDigest mac;
    mac.fill(0x5a);
    HmacFinish(context, mac);
    EXPECT_EQ(mac[0], 0x5a);
    EXPECT_EQ(mac[63], 0x5a);
}

TEST(Pbkdf2, VectorsOfRfc6070) {
    const struct {
        // Held as std::string with explicit lengths because one case has a zero byte inside: that
        // password is 9 bytes long, and a plain C string would end after 4.
        std::string password, salt;
        int32_t iterations;
        const char* key;
    } tests[] = {
        {"password", "salt", 1, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        // Two blocks, the second cut to 5 bytes.
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
        {std::string("pass\0word", 9), std::string("sa\0lt", 5), 4096,
         "56fa6aa75548099dcc37d7f03425e0c3"},
    };
    for (const auto& test : tests) {
        // Two hex digits stand for one byte, so the expected text also sets the length asked for.
        // The 50 digits of the fourth case give 25 bytes: a full SHA-1 block of 20 and 5 from the
        // next.
        const size_t length = std::strlen(test.key) / 2;
        // One byte more than requested, so that a write past the end lands on the guard and not
        // outside the vector.
        Bytes out(length + 1, 0xEE);
        ASSERT_EQ(DeriveKeyPbkdf2(GetHashDescriptor(kHashIdSha1), test.password.data(),
                                  static_cast<uint16_t>(test.password.size()), test.salt.data(),
                                  static_cast<int32_t>(test.salt.size()), test.iterations,
                                  out.data(), static_cast<int32_t>(length)),
                  kPbkdf2Ok);
        EXPECT_EQ(ToHex(out.data(), length), test.key) << test.password;
        EXPECT_EQ(out[length], 0xEE) << "wrote past the output length";
    }
}

TEST(Pbkdf2, WhirlpoolMatchesOpenSslKdf) {
    const THashDescriptor* whirlpool = GetHashDescriptor(kHashIdWhirlpool);
    ASSERT_NE(whirlpool, nullptr);
    // The password is the HMAC key, so 64 and 65 lie on either side of Whirlpool's block length,
    // where hashing of the key begins. 0 and 255 add an empty and a long password.
    for (size_t passwordLength : {0, 9, 64, 65, 255}) {
        const Bytes password = RandomBytes(passwordLength), salt = RandomBytes(12);
        // 66 bytes are one Whirlpool digest of 64 and two bytes of a second block, so the block
        // counter and the cut are both exercised.
        Bytes ours(66);
        ASSERT_EQ(DeriveKeyPbkdf2(whirlpool, password.data(), uint16_t(passwordLength), salt.data(),
                                  12, 1000, ours.data(), 66),
                  kPbkdf2Ok);
        std::vector<std::string> command = {"openssl",   "kdf",
                                            "-keylen",   "66",
                                            "-kdfopt",   "digest:whirlpool",
                                            "-kdfopt",   "hexsalt:" + ToHex(salt),
                                            "-kdfopt",   "iter:1000",
                                            "-provider", "legacy",
                                            "-provider", "default"};
        // An empty hexpass is refused by openssl's option parser; an empty pass is the same.
        command.push_back("-kdfopt");
        command.push_back(passwordLength ? "hexpass:" + ToHex(password) : "pass:");
        command.push_back("PBKDF2");
        platform::ProcessOutcome outcome = platform::RunAndCapture(command);
        // Stops here if openssl fails, as its output would then be an error message and not key
        // digits.
        ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
        EXPECT_EQ(ToHex(ours), HexDigitsOf(outcome.output)) << passwordLength;
    }
}

TEST(Pbkdf2, RefusalsLeaveTheOutputUntouched) {
    const THashDescriptor* sha1 = GetHashDescriptor(kHashIdSha1);
    // A copy of the real record, so that the zero digest length is the only thing wrong with it
    // and the shared registry entry stays as it was.
    THashDescriptor noDigest = *sha1;
    noDigest.digestLength = 0;
    const uint8_t salt[12] = {};
    // Each refused row has one bad argument among good ones, so the code returned can be tied to
    // that argument.
    const struct {
        const THashDescriptor* desc;
        const void* salt;
        int32_t saltLength;
        int32_t iterations;
        int32_t code;
    } tests[] = {
        {nullptr, salt, 12, 1000, kPbkdf2NoDescriptor},
        {&noDigest, salt, 12, 1000, kPbkdf2NoDigestLength},
        {sha1, nullptr, 12, 1000, kPbkdf2AbsentBuffer},
        // Zero iterations would give an all-zero key.
        {sha1, salt, 12, 0, kPbkdf2TooFewIterations},
        {sha1, salt, 12, -5, kPbkdf2TooFewIterations},
        {sha1, nullptr, 0, 1, kPbkdf2Ok}, // an absent salt of length 0 is accepted
    };
    for (const auto& test : tests) {
        // Preset anew for each row, so bytes written by one call cannot hide what the next one
        // does.
        Bytes out(25, 0xEE);
        EXPECT_EQ(DeriveKeyPbkdf2(test.desc, "pw", 2, test.salt, test.saltLength, test.iterations,
                                  out.data(), 25),
                  test.code);
        // A refusal must leave all 25 bytes alone. The accepted row only has to change them, since
        // its key is not compared with a known value.
        if (test.code != kPbkdf2Ok) {
            EXPECT_EQ(out, Bytes(25, 0xEE)) << test.code;
        } else {
            EXPECT_NE(out, Bytes(25, 0xEE));
        }
    }
    uint8_t unused[4] = {};
    // A null password is refused here because its length is 3, even though no output is requested.
    EXPECT_EQ(DeriveKeyPbkdf2(sha1, nullptr, 3, salt, 12, 1, unused, 0), kPbkdf2AbsentBuffer);
    // The output is the absent buffer this time, with 20 bytes asked for; password and salt are in
    // order.
    EXPECT_EQ(DeriveKeyPbkdf2(sha1, "pw", 2, salt, 12, 1, nullptr, 20), kPbkdf2AbsentBuffer);
}

} // namespace hmac_pbkdf2_tests
