/*
 * Runs the sponge hashes at three levels: the functions for one digest length, the KeccakStart,
 * KeccakFeed and KeccakFinish calls that take a mode, and the descriptors from GetHashDescriptor,
 * also under HMAC. A run starts a THashContext, feeds it any number of pieces and finishes it.
 * Once finished or failed, a context refuses feeds until it is started again, which is why the
 * tests can share one context between runs. Results are compared as hex text with known digests,
 * or with a second run over the same message.
 */
#include "crypto/Keccak.h"

#include "crypto/HashRegistry.h"
#include "crypto/HexBase64.h"
#include "crypto/Hmac.h"

#include <gtest/gtest.h>
#include <string>

namespace keccak_tests {

namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string out;
    BytesToHex(out, bytes, static_cast<int32_t>(count));
    return out;
}

} // namespace

TEST(Keccak, Sha3DigestsOfEmptyAndAbcInAnyPieces) {
    // Function pointers let both digest sizes go through the same steps. The length is in bytes,
    // so each expected text has twice as many characters: 32 bytes give 64 hex digits.
    struct Case {
        int32_t (*start)(THashContext&);
        int32_t (*feed)(THashContext&, const void*, uint16_t);
        int32_t (*finish)(THashContext&, THashDigest&);
        size_t length;
        const char* empty;
        const char* abc;
    };
    const Case cases[] = {
        {Sha3_256Start, Sha3_256Feed, Sha3_256FinishDigest, 32,
         "a7ffc6f8bf1ed76651c14756a061d662f580ff4de43b49fa82d80a4b80f8434a",
         "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532"},
        {Sha3_512Start, Sha3_512Feed, Sha3_512FinishDigest, 64,
         "a69f73cca23a9ac5c8b567dc185a756e97c982164fe25859e0d1dcc1475c80a615b2123af1f5f94c11e3e9402"
         "c3ac558f500199d95b6d3e301758586281dcd26",
         "b751850b1a57168a5693cd924b6b096e08f621827444f70d884f5d0240d2712e10e116e9192af3c91a7ec5764"
         "7e3934057340b4cf408d5a56592f8274eec53f0"},
    };
    for (const auto& c : cases) {
        THashContext context;
        THashDigest digest{};
        ASSERT_EQ(c.start(context), 0);
        ASSERT_EQ(c.finish(context, digest), 0);
        EXPECT_EQ(Hex(digest.data(), c.length), c.empty);
        // The finish above ended the first run, so the context must be started again before it
        // takes data. The empty feed between "a" and "bc" must leave the state as it was.
        c.start(context);
        c.feed(context, "a", 1);
        c.feed(context, "", 0);
        c.feed(context, "bc", 2);
        ASSERT_EQ(c.finish(context, digest), 0);
        EXPECT_EQ(Hex(digest.data(), c.length), c.abc);
    }
}

TEST(Keccak, ShakeSqueezesAnyWholeByteLength) {
    THashContext context;
    uint8_t out[400] = {};
    ASSERT_EQ(KeccakStart(context, kKeccakShake128), 0);
    // The last argument counts output bits: 256 asks for 32 bytes. The two zeros before the buffer
    // say that no single bits follow the message.
    ASSERT_EQ(KeccakFinishBits(context, 0, 0, out, 256), 0);
    EXPECT_EQ(Hex(out, 32), "7f9c2ba4e88f827d616045507605853ed73b8093f6efbc88eb1a6eacfa66ef26");
    // More than one rate of output takes further permutations; the prefix stays the same.
    uint8_t longer[400] = {};
    KeccakStart(context, kKeccakShake128);
    // SHAKE128 gives 168 bytes per permutation, so these 400 bytes are squeezed as 168, 168 and
    // 64.
    ASSERT_EQ(KeccakFinishBits(context, 0, 0, longer, 400 * 8), 0);
    EXPECT_EQ(Hex(longer, 32), Hex(out, 32));
    ASSERT_EQ(KeccakStart(context, kKeccakShake256), 0);
    ASSERT_EQ(KeccakFinishBits(context, 0, 0, out, 256), 0);
    EXPECT_EQ(Hex(out, 32), "46b9dd2b0ba88d13233b3feb743eeb243fcd52ea62b81b82b50c27646ed5762f");
}

TEST(Keccak, PartialLastByteFollowsTheBitOrderOfTheStandard) {
    // The five message bits 1 1 0 0 1 of the standard's SHA3-256 example.
    THashContext context;
    THashDigest digest{};
    Sha3_256Start(context);
    // 0xC8 is 11001000 in binary. The message bits are taken from the top bit down, 1 1 0 0 1, and
    // the low three bits are not part of the message.
    ASSERT_EQ(Sha3_256FinishBits(context, digest, 0xC8, 5), 0);
    EXPECT_EQ(Hex(digest.data(), 32),
              "7b0047cf5a456882363cbf0fb05322cf65f4b7059a46365e830132e3b5d957af");
}

TEST(Keccak, FinishBitsFillsTheWholeDigestBuffer) {
    THashContext context;
    THashDigest full{}, plain{};
    Sha3_256Start(context);
    Sha3_256Feed(context, "abc", 3);
    ASSERT_EQ(Sha3_256FinishBits(context, full, 0, 0), 0);
    Sha3_256Start(context);
    Sha3_256Feed(context, "abc", 3);
    TSha3_256Digest typed;
    ASSERT_EQ(Sha3_256Finish(context, typed), 0);
    EXPECT_EQ(Hex(full.data(), 32), Hex(typed.data(), 32));
    // Bytes 32 to 63 are more sponge output, not left-overs.
    plain.fill(0);
    // full began as zeros, so an upper half that differs from a zero buffer shows that the finish
    // wrote there.
    EXPECT_NE(Hex(full.data() + 32, 32), Hex(plain.data(), 32));
}

TEST(Keccak, ErrorCodesAndStickyErrors) {
    THashContext context;
    uint8_t out[64];
    EXPECT_EQ(KeccakStart(context, 6), kKeccakBadUse);
    // A failed start leaves the context refusing data, so a caller that ignored its result still
    // gets an error here.
    EXPECT_EQ(KeccakFeed(context, "x", 1), kKeccakBadUse);
    EXPECT_EQ(KeccakStart(context, -1), kKeccakBadUse);

    // A plain finish of SHAKE has no length to squeeze and writes nothing.
    ASSERT_EQ(KeccakStart(context, kKeccakShake128), 0);
    // The pattern makes a write visible at either end of the buffer.
    std::fill(std::begin(out), std::end(out), 0xAA);
    EXPECT_EQ(KeccakFinish(context, out), kKeccakNoFixedLength);
    EXPECT_EQ(out[0], 0xAA);
    EXPECT_EQ(out[63], 0xAA);

    ASSERT_EQ(KeccakStart(context, kKeccakSha3_256), 0);
    EXPECT_EQ(KeccakFinishBits(context, 0, 0, out, 12), kKeccakBadUse); // not whole bytes
    EXPECT_EQ(KeccakFeed(context, "x", 1), kKeccakBadUse);              // the error sticks

    // A successful start ends the sticky error, and the same context works again.
    ASSERT_EQ(KeccakStart(context, kKeccakSha3_256), 0);
    ASSERT_EQ(KeccakFinish(context, out), 0);
    EXPECT_EQ(KeccakFeed(context, "x", 1), kKeccakBadUse); // after the finish
    EXPECT_EQ(KeccakFinish(context, out), kKeccakBadUse);
}

TEST(Keccak, RegisteredDescriptorsCarryTheRate) {
    const THashDescriptor* d256 = GetHashDescriptor(kHashIdSha3_256);
    const THashDescriptor* d512 = GetHashDescriptor(kHashIdSha3_512);
    ASSERT_NE(d256, nullptr);
    ASSERT_NE(d512, nullptr);
    // The rate is the 200-byte state less twice the digest length: 200 - 2 * 32 = 136, and 200 - 2
    // * 64 = 72.
    EXPECT_EQ(d256->blockLength, 136);
    EXPECT_EQ(d512->blockLength, 72);
    EXPECT_STREQ(d256->name, "SHA3-256");
    THashDigest digest{};
    HashWholeBuffer(d256, digest, "abc", 3);
    EXPECT_EQ(Hex(digest.data(), 32),
              "3a985da74fe225b2045c172d6bd390bd855f086e3e9d525b46bfe24511431532");
}

// One feed longer than 2^28 bytes, alone and under HMAC (digests from Python's hashlib and hmac).
TEST(Keccak, OneFeedOfQuarterGibibyteThroughTheRegistry) {
    // 2^28 bytes are 2^31 bits, one more than a signed 32-bit count can hold, while the byte count
    // itself still fits the int32_t passed below.
    std::string buffer(268435456, '\0');
    // The pattern repeats every 256 bytes and starts 7, 138, 13: for i = 2, 2 * 131 + 7 = 269, and
    // 269 & 255 = 13.
    for (size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<char>(((i & 255) * 131 + 7) & 255);
    const THashDescriptor* sha3 = GetHashDescriptor(kHashIdSha3_256);
    ASSERT_NE(sha3, nullptr);
    THashDigest digest{};
    HashWholeBuffer(sha3, digest, buffer.data(), static_cast<int32_t>(buffer.size()));
    EXPECT_EQ(Hex(digest.data(), 32),
              "40af6ade882ccb397cb8dd89997a3923900b1071fd48b129a64c43b4c408c5ba");

    THmacContext hmac;
    HmacStart(hmac, sha3, "key", 3);
    HmacFeed(hmac, buffer.data(), static_cast<int32_t>(buffer.size()));
    THashDigest mac{};
    HmacFinish(hmac, mac);
    EXPECT_EQ(Hex(mac.data(), 32),
              "84e87d0085dfdd75b667b68eed1fdf7d21064753e2483af2e237023d7abb84c9");
}

TEST(Keccak, AFailedSpongeGivesNoStaleDigestThroughItsDescriptor) {
    const THashDescriptor* sha3 = GetHashDescriptor(kHashIdSha3_512);
    THashContext context;
    sha3->start(context);
    sha3->feed(context, "abc", -1); // a bad length sticks in the context
    THashDigest digest;
    // Filled with a pattern so that the zeros expected below can only come from the finish, which
    // must overwrite the whole buffer even when the run has failed.
    digest.fill(0xAA);
    sha3->finish(context, digest);
    EXPECT_EQ(digest, THashDigest{});
}

} // namespace keccak_tests
