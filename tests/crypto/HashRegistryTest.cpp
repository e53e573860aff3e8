/*
 * Checks the table that maps numeric ids and names to hash descriptors. One test compares the
 * filled slots with the algorithms' own records, another the empty ones, and a third tries to add
 * malformed records. The registry is shared by the whole process, so the refused additions must
 * leave slots 4 and 6 empty for the other tests as well. The last test hashes through a descriptor
 * taken from the table.
 */
#include "crypto/HashRegistry.h"

#include "crypto/HexBase64.h"
#include "crypto/Keccak.h"
#include "crypto/Md4.h"
#include "crypto/Md5.h"
#include "crypto/Ripemd160.h"
#include "crypto/Sha1.h"
#include "crypto/Sha256.h"
#include "crypto/Sha512.h"
#include "crypto/Whirlpool.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace hash_registry_tests {

namespace {

std::string Hex(const uint8_t* bytes, int32_t count) {
    std::string out;
    BytesToHex(out, bytes, count);
    return out;
}

} // namespace

TEST(HashRegistry, RegisteredAlgorithmsWithTheirLengthsAndIdentifiers) {
    struct Entry {
        int32_t id;
        const char* name;
        uint16_t block, digest;
        std::vector<uint32_t> oid;
        const THashDescriptor* desc;
    };
    const Entry entries[] = {
        {0, "MD4", 64, 16, {1, 2, 840, 113549, 2, 4}, &kMd4Descriptor},
        {1, "MD5", 64, 16, {1, 2, 840, 113549, 2, 5}, &kMd5Descriptor},
        {2, "RIPEMD160", 64, 20, {1, 3, 36, 3, 2, 1}, &kRipemd160Descriptor},
        {3, "SHA1", 64, 20, {1, 3, 14, 3, 2, 26}, &kSha1Descriptor},
        {5, "SHA256", 64, 32, {2, 16, 840, 1, 101, 3, 4, 2, 1}, &kSha256Descriptor},
        {7, "SHA512", 128, 64, {2, 16, 840, 1, 101, 3, 4, 2, 3}, &kSha512Descriptor},
        {8, "Whirlpool", 64, 64, {1, 0, 10118, 3, 0, 55}, &kWhirlpoolDescriptor},
        {12, "SHA3-256", 136, 32, {2, 16, 840, 1, 101, 3, 4, 2, 8}, &kSha3_256Descriptor},
        {14, "SHA3-512", 72, 64, {2, 16, 840, 1, 101, 3, 4, 2, 10}, &kSha3_512Descriptor},
    };
    for (const Entry& e : entries) {
        const THashDescriptor* d = GetHashDescriptor(e.id);
        // Compares addresses, not contents: the registry has to hand out the algorithm's own
        // record. The assertion also stops the test before a null pointer is read.
        ASSERT_EQ(d, e.desc) << e.name;
        EXPECT_EQ(d->signature, 0x3D7A);
        EXPECT_EQ(d->size, 100);
        EXPECT_EQ(d->version, 0x00020002u);
        EXPECT_EQ(d->algorithmId, static_cast<uint32_t>(e.id));
        EXPECT_STREQ(d->name, e.name);
        EXPECT_EQ(d->blockLength, e.block) << e.name;
        EXPECT_EQ(d->digestLength, e.digest) << e.name;
        // Only the first oidCount numbers of the array belong to the identifier, so just these are
        // compared.
        EXPECT_EQ(std::vector<uint32_t>(d->oid, d->oid + d->oidCount), e.oid) << e.name;
        EXPECT_NE(d->finishBits, nullptr);
    }
}

TEST(HashRegistry, EmptyAndBadSlotsGiveNone) {
    // Ids 4 to 19 in this list are the ones missing from the table above; -1 and 1000 lie outside
    // the slots and must give null too.
    for (int32_t id : {4, 6, 9, 10, 11, 13, 15, 16, 17, 18, 19, -1, 1000})
        EXPECT_EQ(GetHashDescriptor(id), nullptr) << id;
    const THashDescriptor* sha256 = GetHashDescriptor(kHashIdSha256);
    ASSERT_NE(sha256, nullptr);
    EXPECT_STREQ(sha256->name, "SHA256");
    EXPECT_EQ(sha256->blockLength, 64);
    EXPECT_EQ(sha256->digestLength, 32);
    // Lookup by name ignores case but needs the whole name: "sha256" is found, while the prefix
    // "SHA25" is not.
    EXPECT_EQ(FindHashDescriptor("sha256"), sha256);
    EXPECT_EQ(FindHashDescriptor("SHA1"), GetHashDescriptor(kHashIdSha1));
    EXPECT_EQ(FindHashDescriptor("SHA25"), nullptr);
}

TEST(HashRegistry, AddRefusesMalformedOrMismatchedRecords) {
    // Starts from a valid record with its id set to 4, so that the first three attempts each have
    // a single thing wrong: the signature, then the slot, then the size.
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
    // The preset value shows whether anything was written. Without a descriptor, the first and
    // last of the 64 bytes must keep it.
    digest.fill(0xEE);
    HashWholeBuffer(nullptr, digest, "abc", 3);
    EXPECT_EQ(digest[0], 0xEE);
    EXPECT_EQ(digest[63], 0xEE);
    HashWholeBuffer(GetHashDescriptor(kHashIdSha256), digest, "abc", 3);
    // SHA-256 fills 32 bytes of the 64-byte buffer, so only those are compared.
    EXPECT_EQ(Hex(digest.data(), 32),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
}

} // namespace hash_registry_tests
