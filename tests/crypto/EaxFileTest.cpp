/*
 * Runs the EAX file primitives over whole list files built in memory, and checks the results
 * against openssl and Pycryptodome. WriteListFile and ReadListFile keep the same order of calls:
 * EaxFileStart with password and header, then the text piece by piece, then EaxFileTag. The
 * context carries the state from one call to the next, while the header carries salt and verifier
 * between writer and reader. A file is 16 header bytes, as many ciphertext bytes as the text has,
 * and 16 tag bytes.
 */
#include "crypto/EaxFile.h"

#include "CipherTestHelpers.h"

#include <cctype>
#include <cstring>
#include <gtest/gtest.h>

namespace eax_file_tests {

using namespace cipher_test;

namespace {

// The list file as its writer and reader use the primitives: header, ciphertext, tag.
std::string WriteListFile(const std::string& password, const std::string& text, size_t piece) {
    // The salt must be in the header before EaxFileStart, which derives the key material from it
    // and fills in mark, kind and verifier.
    TEaxFileHeader header{};
    EaxFileChooseSalt(header);
    TEaxContext context;
    EXPECT_EQ(EaxFileStart(context, password, header), 0);
    // Copied only after EaxFileStart, because the verifier is not known before that call.
    std::string file(reinterpret_cast<const char*>(&header), sizeof header);
    for (size_t offset = 0; offset < text.size(); offset += piece) {
        std::string part = text.substr(offset, piece);
        // Encryption works in place on the copied part. The length goes through 16 bits, so a
        // piece may be at most 65,535 bytes.
        EXPECT_EQ(EaxFileEncrypt(context, part.data(), static_cast<uint16_t>(part.size())), 0);
        file += part;
    }
    uint8_t tag[16];
    EaxFileTag(context, tag);
    file.append(reinterpret_cast<const char*>(tag), 16);
    return file;
}

enum class ReadOutcome {
    Read,
    NotAList,
    WrongPassword,
    Damaged
};

ReadOutcome ReadListFile(const std::string& password, const std::string& file, size_t piece,
                         std::string& text) {
    text.clear();
    // 16 header bytes plus 16 tag bytes are the least a list can have; a file of exactly 32 bytes
    // holds an empty text.
    if (file.size() < 32) return ReadOutcome::NotAList;
    TEaxFileHeader stored;
    std::memcpy(&stored, file.data(), sizeof stored);
    if (stored.mark != kEaxFileMark || stored.kind != kEaxFileKind) return ReadOutcome::NotAList;
    // EaxFileStart overwrites the verifier in the header it is given, so it works on a copy and
    // the stored one stays available for the comparison.
    TEaxFileHeader copy = stored;
    TEaxContext context;
    if (EaxFileStart(context, password, copy) != 0 ||
        std::memcmp(copy.verifier, stored.verifier, 2) != 0)
        return ReadOutcome::WrongPassword;
    const size_t length = file.size() - 32;
    for (size_t offset = 0; offset < length; offset += piece) {
        std::string part = file.substr(16 + offset, std::min(piece, length - offset));
        EXPECT_EQ(EaxFileDecrypt(context, part.data(), static_cast<uint16_t>(part.size())), 0);
        text += part;
    }
    uint8_t tag[16];
    EaxFileTag(context, tag);
    // The tag is known only after the last piece, when all the text has already been decrypted. On
    // a mismatch that text is dropped, so a caller sees either the whole list or nothing.
    if (!SameBytes(tag, file.data() + file.size() - 16, 16)) {
        text.clear();
        return ReadOutcome::Damaged;
    }
    return ReadOutcome::Read;
}

// Derives the same 66 bytes independently with PBKDF2. The password travels as hex so that
// non-ASCII bytes reach openssl unchanged, and the legacy provider is loaded because Whirlpool
// lives there.
std::string OpenSslKeyMaterialHex(const std::string& password, const uint8_t salt[12]) {
    platform::ProcessOutcome outcome =
        platform::RunAndCapture({"openssl", "kdf", "-keylen", "66", "-kdfopt", "digest:whirlpool",
                                 "-kdfopt", "hexsalt:" + ToHex(salt, 12), "-kdfopt", "iter:1000",
                                 "-kdfopt", "hexpass:" + ToHex(password.data(), password.size()),
                                 "-provider", "legacy", "-provider", "default", "PBKDF2"});
    EXPECT_EQ(outcome.exitCode, 0) << outcome.output;
    return HexDigitsOf(outcome.output);
}

} // namespace

TEST(EaxFile, LongTextRoundTripsWhateverThePieces) {
    const std::string text = RandomBytesText(200000);
    // Three full pieces of 65,535 bytes and one of 3,395.
    const std::string file = WriteListFile("master", text, 65535);
    ASSERT_EQ(file.size(), 200000u + 32);
    EXPECT_NE(file.substr(16, 100), text.substr(0, 100));
    // Pieces of 7 bytes never line up with the 16-byte AES block, so the context has to carry a
    // part-used block from call to call. Reading need not use the piece length of writing.
    for (size_t piece : {size_t(65535), size_t(1000), size_t(7)}) {
        std::string back;
        EXPECT_EQ(ReadListFile("master", file, piece, back), ReadOutcome::Read) << piece;
        EXPECT_TRUE(back == text) << piece;
    }
    EXPECT_EQ(WriteListFile("master", text, 1000).size(), file.size());
}

TEST(EaxFile, EmptyTextGivesHeaderAndTagOnly) {
    const std::string file = WriteListFile("", "", 65535); // an empty password is accepted
    EXPECT_EQ(file.size(), 32u);
    // Starts non-empty so that the check below proves the reader cleared it.
    std::string back = "stale";
    EXPECT_EQ(ReadListFile("", file, 65535, back), ReadOutcome::Read);
    EXPECT_EQ(back, "");
}

TEST(EaxFile, OneFlippedBitIsRefused) {
    const std::string text = "site\tuser\tsecret\n" + RandomBytesText(300);
    // The text has 317 bytes and the file 349, so file.size() - 17 is 332, the last ciphertext
    // byte, and file.size() - 1 is the last tag byte.
    const std::string file = WriteListFile("pw", text, 65535);
    // In the ciphertext, in the tag, in the verifier and in the salt.
    for (size_t position :
         {size_t(16), size_t(100), file.size() - 17, file.size() - 1, size_t(14), size_t(2)}) {
        for (int bit : {0, 7}) {
            std::string altered = file;
            altered[position] = static_cast<char>(altered[position] ^ (1 << bit));
            std::string back;
            // Which refusal comes back depends on the place: a changed verifier fails before
            // decryption, changed ciphertext only at the tag. Hence the test asks just for
            // anything but Read.
            EXPECT_NE(ReadListFile("pw", altered, 65535, back), ReadOutcome::Read)
                << position << " bit " << bit;
            EXPECT_EQ(back, "");
        }
    }
}

TEST(EaxFile, WrongPasswordIsRefused) {
    const std::string file = WriteListFile("correct horse", "secret list", 65535);
    for (const char* wrong : {"correct hors", "Correct horse", "", "correct horse "}) {
        std::string back;
        const ReadOutcome outcome = ReadListFile(wrong, file, 65535, back);
        // The verifier has two bytes, so about one wrong password in 65,536 matches it by chance;
        // the tag then reports Damaged. Accepting both outcomes keeps the test from failing at
        // random.
        EXPECT_TRUE(outcome == ReadOutcome::WrongPassword || outcome == ReadOutcome::Damaged)
            << wrong;
        EXPECT_EQ(back, "");
    }
}

TEST(EaxFile, HeaderHoldsMarkSaltAndVerifierOfTheKeyMaterial) {
    TEaxFileHeader header;
    // With every byte preset to 0x11, the mark and kind checked below can only have come from
    // EaxFileStart.
    std::memset(&header, 0x11, sizeof header);
    const Bytes salt = RandomBytes(12);
    std::memcpy(header.salt, salt.data(), 12);
    const std::string password = "pässwörd";
    TEaxContext context;
    ASSERT_EQ(EaxFileStart(context, password, header), 0);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&header);
    EXPECT_EQ(bytes[0], 0xFC);
    EXPECT_EQ(bytes[1], 0xA5);
    EXPECT_EQ(ToHex(bytes + 2, 12), ToHex(salt)); // never changed

    // Key material: 32 key bytes, 32 nonce bytes, then the two verifier bytes.
    const std::string material = OpenSslKeyMaterialHex(password, header.salt);
    ASSERT_EQ(material.size(), 132u);
    EXPECT_EQ(ToHex(bytes + 14, 2), material.substr(128, 4));

    // The ciphertext and tag are AES-256 EAX under that key and nonce.
    const std::string text = "entry one\nentry two\n";
    std::string cipher = text;
    ASSERT_EQ(EaxFileEncrypt(context, cipher.data(), static_cast<uint16_t>(cipher.size())), 0);
    uint8_t tag[16];
    EaxFileTag(context, tag);
    // In hex digits, the key is the first 64 of the material and the nonce the next 64; the
    // verifier takes the last 4, from 128 on.
    platform::ProcessOutcome outcome = RunPycryptodome(
        "key, nonce, data = (bytes.fromhex(x) for x in sys.argv[1:4])\n"
        "c = AES.new(key, AES.MODE_EAX, nonce=nonce, mac_len=16)\n"
        "out, tag = c.encrypt_and_digest(data)\n"
        "print(out.hex() + ':' + tag.hex())\n",
        {material.substr(0, 64), material.substr(64, 64), ToHex(text.data(), text.size())});
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    EXPECT_EQ(outcome.output, ToHex(cipher.data(), cipher.size()) + ":" + ToHex(tag, 16) + "\n");
}

TEST(EaxFile, KeyDependsOnPasswordAndSaltOnly) {
    // Returns the verifier and 32 encrypted zero bytes, and hands the tag back through the array,
    // so a change in the derived key material shows up in the result.
    auto derive = [](const std::string& password, uint8_t saltByte, uint8_t tag[16]) {
        TEaxFileHeader header{};
        std::memset(header.salt, saltByte, 12);
        TEaxContext context;
        EXPECT_EQ(EaxFileStart(context, password, header), 0);
        uint8_t block[32] = {};
        EaxFileEncrypt(context, block, 32);
        EaxFileTag(context, tag);
        return ToHex(header.verifier, 2) + ToHex(block, 32);
    };
    uint8_t tagA[16], tagB[16], tagC[16];
    const std::string first = derive("same", 1, tagA);
    EXPECT_EQ(derive("same", 1, tagB), first);
    EXPECT_EQ(ToHex(tagA, 16), ToHex(tagB, 16));
    EXPECT_NE(derive("same", 2, tagC), first);

    // Only the first 255 bytes of a password count.
    const std::string longPassword = RandomBytesText(300);
    EXPECT_EQ(derive(longPassword, 3, tagA), derive(longPassword.substr(0, 255), 3, tagB));
    EXPECT_NE(derive(longPassword.substr(0, 254), 3, tagC), derive(longPassword, 3, tagA));
}

TEST(EaxFile, ChosenSaltsDiffer) {
    TEaxFileHeader a{}, b{};
    EaxFileChooseSalt(a);
    EaxFileChooseSalt(b);
    EXPECT_NE(ToHex(a.salt, 12), ToHex(b.salt, 12));
}

} // namespace eax_file_tests
