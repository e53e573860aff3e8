/*
 * Checks the Ed2k digest against trees put together by hand from plain MD4 digests. Md4Of hashes
 * one chunk, Join strings the chunk digests together, and a second Md4Of gives the expected root,
 * while Ed2kOf feeds the same data in pieces. The long cases share one random buffer, of which
 * each takes a prefix.
 */
#include "crypto/Ed2k.h"

#include "crypto/Md4.h"
#include "support/RandomBytes.h"

#include <gtest/gtest.h>
#include <random>
#include <string>

namespace ed2k_tests {

using testing_support::RandomBytes;

namespace {

using Digest = std::array<uint8_t, 16>;

Digest Md4Of(const std::string& data) {
    THashContext context;
    Md4Start(context);
    Md4FeedLong(context, data.data(), static_cast<int32_t>(data.size()));
    Digest d;
    Md4Finish(context, d);
    return d;
}

std::string Join(std::initializer_list<Digest> digests) {
    std::string s;
    for (const auto& d : digests)
        s.append(reinterpret_cast<const char*>(d.data()), d.size());
    return s;
}

// The piece must be at least 1, or the loop would not advance, and at most 65,535, as the length
// is cast to 16 bits. Empty data skips the loop and goes straight to Ed2kFinish.
TEd2kResult Ed2kOf(const std::string& data, size_t piece) {
    TEd2kContext context;
    Ed2kStart(context);
    for (size_t at = 0; at < data.size(); at += piece)
        Ed2kFeed(context, data.data() + at,
                 static_cast<uint16_t>(std::min(piece, data.size() - at)));
    TEd2kResult result;
    Ed2kFinish(context, result);
    return result;
}

class Ed2kChunks : public ::testing::Test {
protected:
    // One buffer serves the whole suite; its length of two chunks and a byte covers the longest
    // prefix used below.
    static void SetUpTestSuite() {
        data_ = new std::string(RandomBytes(2 * kEd2kChunkSize + 1, 1));
    }
    static void TearDownTestSuite() { delete data_; }
    static std::string Prefix(size_t n) { return data_->substr(0, n); }
    static std::string* data_;
};

std::string* Ed2kChunks::data_ = nullptr;

} // namespace

// When the length is a whole number of chunks, the first form leaves out a closing empty chunk and
// the second adds its digest. With a single chunk the first form is that chunk's own digest, not a
// hash over it.
TEST_F(Ed2kChunks, ExactlyOneChunkHasTwoForms) {
    const std::string data = Prefix(kEd2kChunkSize);
    const Digest chunk = Md4Of(data);
    TEd2kResult r = Ed2kOf(data, 32767);
    EXPECT_TRUE(r.differ);
    EXPECT_EQ(r.first, chunk);
    EXPECT_EQ(r.second, Md4Of(Join({chunk, Md4Of("")})));
}

TEST_F(Ed2kChunks, OneByteMoreIsTheTreeOfTwoChunks) {
    const std::string data = Prefix(kEd2kChunkSize + 1);
    const Digest expected =
        Md4Of(Join({Md4Of(data.substr(0, kEd2kChunkSize)), Md4Of(data.substr(kEd2kChunkSize))}));
    // The last chunk is partly filled here, so no empty one is added and both forms agree.
    TEd2kResult r = Ed2kOf(data, 32767);
    EXPECT_FALSE(r.differ);
    EXPECT_EQ(r.first, expected);
    EXPECT_EQ(r.second, expected);
    // Pieces that straddle the chunk boundary change nothing.
    TEd2kResult straddling = Ed2kOf(data, 65535);
    EXPECT_EQ(straddling.first, expected);
}

TEST_F(Ed2kChunks, TwoWholeChunksWithAndWithoutTheEmptyOne) {
    const std::string data = Prefix(2 * kEd2kChunkSize);
    const Digest a = Md4Of(data.substr(0, kEd2kChunkSize));
    const Digest b = Md4Of(data.substr(kEd2kChunkSize));
    TEd2kResult r = Ed2kOf(data, 32767);
    EXPECT_TRUE(r.differ);
    EXPECT_EQ(r.first, Md4Of(Join({a, b})));
    EXPECT_EQ(r.second, Md4Of(Join({a, b, Md4Of("")})));
}

TEST(Ed2k, NothingFedIsTheDigestOfTheEmptyMessage) {
    TEd2kResult r = Ed2kOf("", 1);
    const Digest empty = {0x31, 0xD6, 0xCF, 0xE0, 0xD1, 0x6A, 0xE9, 0x31,
                          0xB7, 0x3C, 0x59, 0xD7, 0xE0, 0xC0, 0x89, 0xC0};
    // Zero is also a multiple of the chunk length, yet it counts as a short message with one form.
    EXPECT_FALSE(r.differ);
    EXPECT_EQ(r.first, empty);
    EXPECT_EQ(r.second, empty);
    // A short message is its plain MD4.
    EXPECT_EQ(Ed2kOf("abc", 2).first, Md4Of("abc"));
}

} // namespace ed2k_tests
