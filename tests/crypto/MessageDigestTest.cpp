/*
 * Checks seven block hashes through their descriptors, then the processor-specific compression
 * kernels behind some of them. Known digests of the empty message and "abc" anchor each hash; the
 * other descriptor tests mostly compare a hash with itself while the same data is cut in different
 * places, which shows errors in buffering and padding. DigestInPieces carries out one whole run of
 * start, feeds and finish. A finish wipes the context, so each further run on it begins with a
 * start.
 */
#include "crypto/BlockHashEngine.h"
#include "crypto/CpuFeatures.h"
#include "crypto/HashKernels.h"
#include "crypto/HashRegistry.h"
#include "crypto/HexBase64.h"
#include "crypto/Md4.h"
#include "crypto/Md5.h"
#include "crypto/Ripemd160.h"
#include "crypto/Sha1.h"
#include "crypto/Sha256.h"
#include "crypto/Sha512.h"
#include "crypto/Whirlpool.h"
#include "support/RandomBytes.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace message_digest_tests {

using testing_support::RandomBytes;

namespace {

std::string Hex(const uint8_t* bytes, size_t count) {
    std::string out;
    BytesToHex(out, bytes, static_cast<int32_t>(count));
    return out;
}

// A block hash seen through its descriptor entries.
struct BlockHash {
    const char* name;
    // A reference to the descriptor, not a copy, so the descriptor must outlive the table.
    const THashDescriptor& desc;
    const char* emptyDigest;
    const char* abcDigest;
};

// The digests are compared over desc.digestLength bytes, so each text needs exactly twice that
// many hex digits: 32 for MD5, 128 for SHA-512.
const BlockHash kBlockHashes[] = {
    {"MD4", kMd4Descriptor, "31d6cfe0d16ae931b73c59d7e0c089c0", "a448017aaf21d8525fc10ae87aa6729d"},
    {"MD5", kMd5Descriptor, "d41d8cd98f00b204e9800998ecf8427e", "900150983cd24fb0d6963f7d28e17f72"},
    {"RIPEMD-160", kRipemd160Descriptor, "9c1185a5c5e9fc54612808977ee8f548b2258d31",
     "8eb208f7e05d987a9b044a8e98c6b087f15a0bfc"},
    {"SHA-512", kSha512Descriptor,
     "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877ee"
     "c2f63b931bd47417a81a538327af927da3e",
     "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3fee"
     "bbd454d4423643ce80e2a9ac94fa54ca49f"},
    {"Whirlpool", kWhirlpoolDescriptor,
     "19fa61d75522a4669b44e39c1d2e1726c530232130d407f89afee0964997f7a73e83be698b288febcf88e3e03c4f0"
     "757ea8964e59b63d93708b138cc42a66eb3",
     "4e2448a4c6f486bb16b6562c73b4020bf3043e3a731bce721ae1b303d97e6d4c7181eebdb6c57e277d0e34957114c"
     "bd6c797fc9d95d8b582d225292076d4eef5"},
    {"SHA-1", kSha1Descriptor, "da39a3ee5e6b4b0d3255bfef95601890afd80709",
     "a9993e364706816aba3e25717850c26c9cd0d89d"},
    {"SHA-256", kSha256Descriptor,
     "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
     "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
};

// Feeds data in pieces of the given size (0: one call) and gives the hex digest.
std::string DigestInPieces(const THashDescriptor& desc, const std::string& data, size_t piece) {
    THashContext context;
    desc.start(context);
    // Piece size 0 turns the whole data into one piece. Empty data never enters the loop, so that
    // run goes from start to finish without a feed.
    if (piece == 0) piece = std::max<size_t>(data.size(), 1);
    for (size_t at = 0; at < data.size(); at += piece) {
        // The last piece takes what is left: 5000 bytes in pieces of 4095 are fed as 4095 and 905.
        size_t n = std::min(piece, data.size() - at);
        desc.feed(context, data.data() + at, static_cast<int32_t>(n));
    }
    THashDigest digest{};
    desc.finish(context, digest);
    return Hex(digest.data(), desc.digestLength);
}

} // namespace

TEST(BlockHashes, StandardDigestsOfEmptyAndAbc) {
    for (const auto& h : kBlockHashes) {
        EXPECT_EQ(DigestInPieces(h.desc, "", 0), h.emptyDigest) << h.name;
        EXPECT_EQ(DigestInPieces(h.desc, "abc", 0), h.abcDigest) << h.name;
        EXPECT_EQ(DigestInPieces(h.desc, "abc", 1), h.abcDigest) << h.name;
        // "a" then "bc", with an empty feed between.
        THashContext context;
        h.desc.start(context);
        h.desc.feed(context, "a", 1);
        // With a count of 0 the "x" must not enter the message, though the pointer leads to a real
        // byte.
        h.desc.feed(context, "x", 0);
        h.desc.feed(context, "bc", 2);
        THashDigest digest{};
        h.desc.finish(context, digest);
        EXPECT_EQ(Hex(digest.data(), h.desc.digestLength), h.abcDigest) << h.name;
    }
}

TEST(BlockHashes, AnyCutOfTheDataGivesTheSameDigest) {
    const std::string data = RandomBytes(5000, 7);
    for (const auto& h : kBlockHashes) {
        const std::string whole = DigestInPieces(h.desc, data, 0);
        // The sizes lie around the places where buffering changes: 56 and 112 are where the length
        // field starts in the last block of SHA-256 and SHA-512, 64 and 128 are the block sizes. A
        // first piece of 4095 leaves a block one byte short of full, since 4096 is a multiple of
        // both.
        for (size_t piece : {1u, 3u, 55u, 56u, 63u, 64u, 65u, 111u, 112u, 127u, 128u, 129u, 4095u})
            EXPECT_EQ(DigestInPieces(h.desc, data, piece), whole) << h.name << " " << piece;
    }
}

TEST(BlockHashes, PaddingAtEveryLengthAroundTheLengthField) {
    // Lengths where the end marker and the length field just fit or spill into another block.
    const std::string data = RandomBytes(300, 11);
    for (const auto& h : kBlockHashes) {
        // In SHA-256, 55 bytes, the marker byte and the 8-byte length fill exactly 64, while 56
        // bytes need a second block. For SHA-512 that step lies between 111 and 112, for Whirlpool
        // with its 32-byte length field between 31 and 32. Going up to 300 passes each of these
        // more than once.
        for (size_t len = 0; len <= 300; ++len) {
            std::string part = data.substr(0, len);
            EXPECT_EQ(DigestInPieces(h.desc, part, 0), DigestInPieces(h.desc, part, 1))
                << h.name << " " << len;
        }
    }
}

TEST(BlockHashes, FinishClearsTheContextAndFinishBitsHandlesPartialBytes) {
    for (const auto& h : kBlockHashes) {
        THashContext context;
        THashDigest plain{}, eight{}, one{}, oneLowJunk{};
        h.desc.start(context);
        h.desc.feed(context, "abc", 3);
        h.desc.finishBits(context, plain, 0x00, 0);
        // No byte of the message or of the chaining state may stay behind, so the whole raw view
        // has to be zero.
        for (uint8_t b : context.raw)
            ASSERT_EQ(b, 0) << h.name;
        EXPECT_EQ(Hex(plain.data(), h.desc.digestLength), h.abcDigest) << h.name;

        h.desc.start(context);
        h.desc.feed(context, "abc", 3);
        // A count of 8 adds nothing: the digest is still that of "abc", without a 0xFF byte after
        // it. A whole last byte has to go through feed.
        h.desc.finishBits(context, eight, 0xFF, 8);
        EXPECT_EQ(Hex(eight.data(), h.desc.digestLength), h.abcDigest) << h.name;

        // Only the top bitCount bits of lastBits belong to the message.
        h.desc.start(context);
        h.desc.feed(context, "abc", 3);
        // This message is 25 bits long: the 24 bits of "abc" and a single 1 bit.
        h.desc.finishBits(context, one, 0x80, 1);
        h.desc.start(context);
        h.desc.feed(context, "abc", 3);
        // 0xFF has the same top bit as 0x80. Its seven lower bits must be masked off, or they
        // would run into the padding.
        h.desc.finishBits(context, oneLowJunk, 0xFF, 1);
        // 32 bytes are compared for every hash. The buffers start as zeros, so the bytes past a
        // shorter digest, such as MD5's 16, have a defined value.
        EXPECT_EQ(Hex(one.data(), 32), Hex(oneLowJunk.data(), 32)) << h.name;
        EXPECT_NE(Hex(one.data(), 32), Hex(plain.data(), 32)) << h.name;
    }
}

TEST(BlockHashes, TypedFinishGivesDigestLengthBytes) {
    THashContext context;
    Sha256Start(context);
    Sha256Feed(context, "abc", 3);
    TSha256Digest d256;
    Sha256Finish(context, d256);
    EXPECT_EQ(Hex(d256.data(), d256.size()),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    Sha1Start(context);
    Sha1Feed(context, "abc", 3);
    TSha1Digest d1;
    Sha1Finish(context, d1);
    EXPECT_EQ(Hex(d1.data(), d1.size()), "a9993e364706816aba3e25717850c26c9cd0d89d");
}

// Every processor-specific kernel that this machine can run agrees with the portable code, for
// one block at a time and for every count of blocks in one call that meets a different path
// (pairs of blocks, the next pair's schedule made beside the rounds, an odd last block), from
// a state past the first block and on input at an odd address.
TEST(BlockHashes, FastKernelsMatchPortableCode) {
    using namespace crypto_detail;
    const CpuFeatures& cpu = GetCpuFeatures();
    const std::string data = RandomBytes(128 * 40 + 1, 3);
    // Skipping one byte of the 5121 leaves 40 blocks of 128 bytes. The longest use below is 1 + 37
    // blocks, so no kernel reads past the end.
    const auto* blocks = reinterpret_cast<const uint8_t*>(data.data()) + 1;
    struct Case {
        const char* name;
        bool available;
        void (*start)(THashContext&);
        size_t blockLength;
        TCompressBlocks portable, fast;
    };
    const Case cases[] = {
        {"SHA-1 SHA-NI", cpu.sha && cpu.sse41, Sha1Start, 64, Sha1BlocksPortable, Sha1BlocksShaNi},
        {"SHA-256 SHA-NI", cpu.sha && cpu.sse41, Sha256Start, 64, Sha256BlocksPortable,
         Sha256BlocksShaNi},
        {"SHA-512 AVX2", cpu.avx2 && cpu.bmi1 && cpu.bmi2, Sha512Start, 128, Sha512BlocksPortable,
         Sha512BlocksAvx2},
        {"SHA-512 AVX-512", cpu.avx512vl && cpu.bmi1 && cpu.bmi2, Sha512Start, 128,
         Sha512BlocksPortable, Sha512BlocksAvx512},
    };
    for (const Case& c : cases) {
        // This must come before any call through c.fast: an instruction that the processor lacks
        // would end the whole test program.
        if (!c.available) continue;
        THashContext a, b;
        c.start(a);
        c.start(b);
        // The portable code takes all 37 blocks in one call and the fast kernel takes them one by
        // one, so the state must also carry over correctly between calls.
        c.portable(a.block, blocks, 37);
        for (int i = 0; i < 37; ++i)
            c.fast(b.block, blocks + c.blockLength * i, 1);
        // All 64 bytes are compared, also for SHA-1, whose state has only 20, so the bytes behind
        // a shorter state must match too.
        EXPECT_EQ(0, std::memcmp(a.block.state.bytes, b.block.state.bytes, 64)) << c.name;
        // Even counts divide into pairs and odd ones leave a single last block: 37 is 18 pairs and
        // one more.
        for (size_t count : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 37}) {
            c.start(a);
            c.start(b);
            // Both sides take the first block alone, so the counted call starts from a state that
            // is no longer the initial one.
            c.portable(a.block, blocks, 1);
            c.fast(b.block, blocks, 1);
            c.portable(a.block, blocks + c.blockLength, count);
            c.fast(b.block, blocks + c.blockLength, count);
            EXPECT_EQ(0, std::memcmp(a.block.state.bytes, b.block.state.bytes, 64))
                << c.name << ", " << count << " blocks in one call";
        }
    }
}

} // namespace message_digest_tests
