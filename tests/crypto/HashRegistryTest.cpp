#include "crypto/HashRegistry.h"

#include "crypto/HexBase64.h"
#include "crypto/Sha1.h"
#include "crypto/Sha256.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

std::string Hex(const uint8_t* bytes, int32_t count) {
    std::string out;
    BytesToHex(out, bytes, count);
    return out;
}

} // namespace

TEST(HashRegistry, EmptyAndBadSlotsGiveNone) {
    for (int32_t id : {4, 6, 9, 10, 11, 13, 15, 16, 17, 18, 19, -1, 1000})
        EXPECT_EQ(GetHashDescriptor(id), nullptr) << id;
    const THashDescriptor* sha256 = GetHashDescriptor(kHashIdSha256);
    ASSERT_NE(sha256, nullptr);
    EXPECT_STREQ(sha256->name, "SHA256");
    EXPECT_EQ(sha256->blockLength, 64);
    EXPECT_EQ(sha256->digestLength, 32);
    EXPECT_EQ(FindHashDescriptor("sha256"), sha256);
    EXPECT_EQ(FindHashDescriptor("SHA1"), GetHashDescriptor(kHashIdSha1));
    EXPECT_EQ(FindHashDescriptor("SHA25"), nullptr);
}

TEST(HashRegistry, AddRefusesMalformedOrMismatchedRecords) {
    THashDescriptor fake = kSha256Descriptor;
    fake.algorithmId = 4;
    fake.signature = 0x1234;
    AddHashDescriptor(4, &fake);
    EXPECT_EQ(GetHashDescriptor(4), nullptr);
    fake.signature = kHashDescriptorSignature;
    AddHashDescriptor(6, &fake); // id differs from the record's
    EXPECT_EQ(GetHashDescriptor(6), nullptr);
    fake.size = 99;
    AddHashDescriptor(4, &fake);
    EXPECT_EQ(GetHashDescriptor(4), nullptr);
    AddHashDescriptor(4, nullptr);
    AddHashDescriptor(19, &fake);
    EXPECT_EQ(GetHashDescriptor(4), nullptr);
}

TEST(HashRegistry, HashWholeBufferUsesDescriptorOrLeavesDigest) {
    THashDigest digest;
    digest.fill(0xEE);
    HashWholeBuffer(nullptr, digest, "abc", 3);
    EXPECT_EQ(digest[0], 0xEE);
    EXPECT_EQ(digest[63], 0xEE);
    HashWholeBuffer(GetHashDescriptor(kHashIdSha256), digest, "abc", 3);
    EXPECT_EQ(Hex(digest.data(), 32),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}
