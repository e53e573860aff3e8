/*
 * Checks BLAKE2b and BLAKE2s against known digests, across different cuts of the same message, and
 * at the limits of the lengths they accept. A digest takes three steps in order: start with key
 * and digest length, feed pieces, finish into a buffer, with the context carrying the state
 * between them. The BLAKE2b digests go through one helper that returns hex; the BLAKE2s tests make
 * the calls themselves.
 */
#include "crypto/Blake2.h"

#include "crypto/HexBase64.h"

#include <gtest/gtest.h>
#include <string>

namespace blake2_tests {

namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string out;
    BytesToHex(out, bytes, static_cast<int32_t>(count));
    return out;
}

// Empty data skips the loop, so start is followed directly by finish. piece must be above 0, or
// the loop would never advance.
std::string Blake2bHex(const std::string& key, const std::string& data, uint16_t length,
                       size_t piece) {
    THashContext context;
    EXPECT_EQ(Blake2bStart(context, key.data(), static_cast<uint16_t>(key.size()), length), 0);
    for (size_t at = 0; at < data.size(); at += piece)
        Blake2bFeed(context, data.data() + at,
                    static_cast<int32_t>(std::min(piece, data.size() - at)));
    TBlake2bDigest digest;
    Blake2bFinish(context, digest);
    return Hex(digest.data(), length);
}

} // namespace

TEST(Blake2, StandardDigestsOfEmptyAndAbc) {
    EXPECT_EQ(Blake2bHex("", "", 64, 1),
              "786a02f742015903c6c6fd852552d272912f4740e15847618a86e217f71f5419d25e1031afee5853138"
              "96444934eb04b903a685b1448b755d56f701afe9be2ce");
    EXPECT_EQ(Blake2bHex("", "abc", 64, 1),
              "ba80a53f981c4d0d6a2797b69f12f6e94c212f14685ac4b74b12bb6fdbffa2d17d87c5392aab792dc25"
              "2d5de4533cc9518d38aa8dbf1925ab92386edd4009923");
    THashContext context;
    TBlake2sDigest digest;
    ASSERT_EQ(Blake2sStart(context, nullptr, 0, 32), 0);
    Blake2sFeed(context, "abc", 3);
    Blake2sFinish(context, digest);
    EXPECT_EQ(Hex(digest.data(), 32),
              "508c5e8c327c14e2e1a72ba34eeb452f37458b209ed63a294d999b4c86675982");
}

TEST(Blake2, KeyedDigestOfTheStandardsTestVector) {
    // The keyed vectors of the reference: key 00 01 .. 3f, message 00 01 .. (n - 1).
    std::string key, message;
    for (int i = 0; i < 64; ++i)
        key += static_cast<char>(i);
    EXPECT_EQ(Blake2bHex(key, "", 64, 1),
              "10ebb67700b1868efb4417987acf4690ae9d972fb7a590c2f02871799aaa4786b5e996e8f0f4eb981fc"
              "214b005f42d2ff4233499391653df7aefcbc13fc51568");
    for (int i = 0; i < 255; ++i)
        message += static_cast<char>(i);
    // Pieces that end exactly on and just after block boundaries give the same result.
    std::string whole = Blake2bHex(key, message, 64, message.size());
    // With 127 the 255 bytes go in as 127, 127 and 1, so the second piece crosses the 128-byte
    // block edge.
    for (size_t piece : {1u, 64u, 127u, 128u, 129u})
        EXPECT_EQ(Blake2bHex(key, message, 64, piece), whole) << piece;
}

TEST(Blake2, StartRefusesBadLengths) {
    THashContext context;
    // One byte longer than the longest BLAKE2b key, so the call with length 65 still points at
    // real bytes.
    const uint8_t key[65] = {};
    EXPECT_EQ(Blake2sStart(context, nullptr, 0, 0), -1);
    EXPECT_EQ(Blake2sStart(context, nullptr, 0, 33), -1);
    EXPECT_EQ(Blake2sStart(context, key, 33, 32), -1);
    EXPECT_EQ(Blake2sStart(context, key, 32, 32), 0);
    EXPECT_EQ(Blake2bStart(context, nullptr, 0, 65), -1);
    EXPECT_EQ(Blake2bStart(context, key, 65, 64), -1);
    EXPECT_EQ(Blake2bStart(context, key, 64, 64), 0);
}

TEST(Blake2, ShortDigestLeavesTheRestOfTheBufferZero) {
    THashContext context;
    TBlake2sDigest digest;
    // Filled with a non-zero value first, so the zeros found from byte 20 on must have been
    // written by the calls below.
    digest.fill(0xEE);
    ASSERT_EQ(Blake2sStart(context, nullptr, 0, 20), 0);
    Blake2sFeed(context, "abc", 3);
    Blake2sFeed(context, "abc", -5); // feeds nothing
    Blake2sFinish(context, digest);
    for (size_t i = 20; i < 32; ++i)
        EXPECT_EQ(digest[i], 0) << i;
    EXPECT_NE(digest[0] | digest[1] | digest[19], 0);
}

} // namespace blake2_tests
