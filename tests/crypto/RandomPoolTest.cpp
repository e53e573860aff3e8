/*
 * Exercises the gathering of entropy and the random blocks and keyfile bytes made from it. A pool
 * is a Whirlpool context: it is started, fed by the Add functions and then taken by
 * MakeKeyfileBytes, which leaves it as if newly started. Random output has no known answer, so the
 * tests ask that it differ from an earlier result, from zeros, or from the digest of a pool that
 * took nothing.
 */
#include "crypto/RandomPool.h"

#include "CipherTestHelpers.h"
#include "crypto/Whirlpool.h"
#include "support/TempFolder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace random_pool_tests {

using namespace cipher_test;

namespace {

std::string DigestHex(const THashDigest& digest) {
    return ToHex(digest.data(), digest.size());
}

// The digest of a pool that was started and never fed. A pool with another digest has taken some
// input.
std::string EmptyWhirlpoolHex() {
    THashContext context;
    WhirlpoolStart(context);
    THashDigest digest;
    WhirlpoolFinishDigest(context, digest);
    return DigestHex(digest);
}

std::string PoolDigestHex(THashContext pool) { // a copy: taking the digest clears the pool
    THashDigest digest;
    WhirlpoolFinishDigest(pool, digest);
    return DigestHex(digest);
}

} // namespace

TEST(RandomPool, ConsecutiveReadingsAndBlocksDiffer) {
    THashDigest first, second;
    EXPECT_TRUE(HashTimerEntropy(first));
    EXPECT_TRUE(HashTimerEntropy(second));
    EXPECT_NE(DigestHex(first), DigestHex(second));
    EXPECT_TRUE(HashMemoryEntropy(first));

    // Both blocks start as zeros, so the last check below shows that the call really filled one.
    TRandomBlock a{}, b{};
    MakeRandomBlock(a);
    MakeRandomBlock(b);
    EXPECT_NE(ToHex(a.data(), 64), ToHex(b.data(), 64));
    EXPECT_NE(a, TRandomBlock{});
}

TEST(RandomPool, KeyfileBytesClearThePoolsTheyTake) {
    testing_support::TempFolder folder;
    // 70000 bytes are more than a 16-bit count can hold.
    const std::string picked = folder.Write("picked.bin", std::string(70000, 'x'));
    THashContext pool1, pool2, pool3;
    WhirlpoolStart(pool1);
    WhirlpoolStart(pool2);
    WhirlpoolStart(pool3);
    EXPECT_TRUE(AddMouseEntropy(pool1, 120, -4));
    EXPECT_TRUE(AddKeyEntropy(pool2, 'q'));
    EXPECT_TRUE(AddFileEntropy(pool3, picked));
    for (THashContext* pool : {&pool1, &pool2, &pool3})
        EXPECT_NE(PoolDigestHex(*pool), EmptyWhirlpoolHex());

    TRandomBlock block;
    MakeRandomBlock(block);
    TKeyfileBuffer buffer{}, again{};
    // A seed file that does not exist is left out without an error.
    EXPECT_EQ(MakeKeyfileBytes(buffer, folder / "no-rnd", block, pool1, pool2, pool3), 0);
    EXPECT_NE(buffer, TKeyfileBuffer{});

    THashContext fresh;
    WhirlpoolStart(fresh);
    for (THashContext* pool : {&pool1, &pool2, &pool3}) {
        // The pools are compared byte for byte with a started context, not with zeros: they must
        // be ready for new input without another WhirlpoolStart.
        EXPECT_EQ(std::memcmp(pool, &fresh, sizeof fresh), 0);
        EXPECT_EQ(PoolDigestHex(*pool), EmptyWhirlpoolHex());
    }

    // The same inputs a moment later give other bytes.
    EXPECT_EQ(MakeKeyfileBytes(again, folder / "no-rnd", block, pool1, pool2, pool3), 0);
    EXPECT_NE(ToHex(buffer.data(), 256), ToHex(again.data(), 256));
}

TEST(RandomPool, SeedFileGivesAtMostItsFirst256Bytes) {
    testing_support::TempFolder folder;
    const std::string shortSeed = RandomBytesText(10);
    const std::string longSeed = RandomBytesText(1000);
    EXPECT_EQ(KeyfileSeedBytes(folder.Write("short", shortSeed)), shortSeed);
    EXPECT_EQ(KeyfileSeedBytes(folder.Write("long", longSeed)), longSeed.substr(0, 256));
    // A missing file gives the same empty text as a folder does, so a caller cannot tell from the
    // result why there is no seed.
    EXPECT_EQ(KeyfileSeedBytes(folder / "missing"), "");
    EXPECT_EQ(KeyfileSeedBytes(folder.path()), ""); // a folder is not read

    THashContext a, b, c;
    WhirlpoolStart(a);
    WhirlpoolStart(b);
    WhirlpoolStart(c);
    TRandomBlock block{};
    TKeyfileBuffer buffer{};
    EXPECT_EQ(MakeKeyfileBytes(buffer, folder / "long", block, a, b, c), 0);
    // The pools were only started and the block is all zeros, and still the buffer must not stay
    // zero.
    EXPECT_NE(buffer, TKeyfileBuffer{});
}

TEST(RandomPool, FileEntropyReadsReadOnlyFilesAndReportsMissingOnes) {
    testing_support::TempFolder folder;
    const std::string path = folder.Write("readonly.txt", "some content");
    // Only reading by the owner is left, so an open that also asked for write access would be
    // refused to an ordinary user.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read);
    THashContext pool;
    WhirlpoolStart(pool);
    EXPECT_TRUE(AddFileEntropy(pool, path));

    THashContext missing;
    WhirlpoolStart(missing);
    EXPECT_FALSE(AddFileEntropy(missing, folder / "missing.txt"));
    // The readings and the path fed before the failure stay in the pool.
    EXPECT_NE(PoolDigestHex(missing), EmptyWhirlpoolHex());
    EXPECT_FALSE(AddFileEntropy(missing, folder.path()));
}

TEST(RandomPool, LargeEnvironmentIsDescribedWhole) {
    const std::string value(70000, 'e');
    ASSERT_EQ(::setenv("TESSARO_LARGE_TEST_VALUE", value.c_str(), 1), 0);
    // The text is taken while the variable is set; the variable is removed before the checks, so
    // later tests do not see it.
    const std::string text = ProcessDescriptionText();
    ::unsetenv("TESSARO_LARGE_TEST_VALUE");
    EXPECT_NE(text.find("TESSARO_LARGE_TEST_VALUE=" + value), std::string::npos);
    EXPECT_GT(text.size(), 70000u);
    // The cast is needed because std::isdigit is undefined for negative values, which a plain char
    // may have.
    EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text.back())));
    TRandomBlock block;
    MakeRandomBlock(block);
}

} // namespace random_pool_tests
