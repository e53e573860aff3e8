/*
 * Checks the CMAC and EAX code on AES against known tags, against pycryptodome run as a child
 * process, and against itself with the message cut differently. One context carries the state from
 * Start through the data calls to the tag, which is taken last. The EAX tag covers the ciphertext,
 * so encrypting a message and decrypting the result must end in the same tag.
 */
#include "CipherTestHelpers.h"
#include "crypto/Eax.h"
#include "crypto/Omac.h"

#include <cstring>
#include <gtest/gtest.h>
#include <sstream>

namespace cipher_mode_tests {

using namespace cipher_test;

namespace {

// Four blocks, 64 bytes; the shorter cases use its leading bytes.
const char kSp800Message[] = "6bc1bee22e409f96e93d7e117393172a"
                             "ae2d8a571e03ac9c9eb76fac45af8e51"
                             "30c81c46a35ce411e5fbc1191a0a52ef"
                             "f69f2445df4f9b17ad2b417be66c3710";

// Feeds the listed pieces and then the rest in one last call, so the pieces must not add up to
// more than the message. An empty list gives one call with everything, which for an empty message
// is a call of length 0.
std::string CmacHex(const Bytes& key, const Bytes& message, std::initializer_list<int> pieces) {
    TAesContext context;
    EXPECT_EQ(OmacStart(key.data(), static_cast<uint16_t>(key.size() * 8), context), 0);
    size_t offset = 0;
    for (int piece : pieces) {
        EXPECT_EQ(OmacFeed(message.data() + offset, piece, context), 0);
        offset += static_cast<size_t>(piece);
    }
    EXPECT_EQ(
        OmacFeed(message.data() + offset, static_cast<int32_t>(message.size() - offset), context),
        0);
    uint8_t tag[16];
    OmacFinish(tag, context);
    return ToHex(tag, 16);
}

struct EaxResult {
    Bytes output;
    std::string tag;
};

// The output begins as a copy of the input and is changed in place, part by part. An empty input
// makes no part call at all, so its tag comes straight after EaxStart.
EaxResult RunEax(bool encrypt, const Bytes& key, const Bytes& nonce, const Bytes& input,
                 const std::vector<int32_t>& pieces) {
    TEaxContext context;
    EXPECT_EQ(EaxStart(key.data(), static_cast<uint16_t>(key.size() * 8), nonce.data(),
                       static_cast<uint16_t>(nonce.size()), context),
              0);
    EaxResult result{input, {}};
    size_t offset = 0;
    for (size_t i = 0; offset < input.size(); ++i) {
        // Once the list is used up, the rest goes in one piece. {1, 15, 16, 17} adds up to exactly
        // 49, so a 49-byte input needs no such piece.
        const int32_t piece = i < pieces.size() ? pieces[i] : int32_t(input.size() - offset);
        uint8_t* part = result.output.data() + offset;
        EXPECT_EQ(encrypt ? EaxEncryptPart(part, part, piece, context)
                          : EaxDecryptPart(part, part, piece, context),
                  0);
        offset += static_cast<size_t>(piece);
    }
    uint8_t tag[16];
    EaxTag(tag, context);
    result.tag = ToHex(tag, 16);
    return result;
}

} // namespace

TEST(Cmac, ExamplesOfSp800_38B) {
    const Bytes message = FromHex(kSp800Message);
    const struct {
        const char* key;
        size_t length;
        const char* tag;
    } tests[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c", 0, "bb1d6929e95937287fa37d129b756746"},
        {"2b7e151628aed2a6abf7158809cf4f3c", 16, "070a16b46b4d4144f79bdd9dd04a287c"},
        {"2b7e151628aed2a6abf7158809cf4f3c", 40, "dfa66747de9ae63030ca32611497c827"},
        {"2b7e151628aed2a6abf7158809cf4f3c", 64, "51f0bebf7e3b9d92fc49741779363cfe"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 0,
         "028962f61b7bf89efc6b551f4667d983"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 16,
         "28a7023f452e8f82bd4bf28d8c37c35c"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 40,
         "aaf3d8f1de5640c232f5b169b9c911e6"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4", 64,
         "e1992190549f6ed5696a2c056c315410"},
    };
    for (const auto& test : tests) {
        // 0, 16, 40 and 64 bytes cover an empty message, full last blocks and a partial one; CMAC
        // masks a full last block with a different subkey than a padded one.
        const Bytes part(message.begin(), message.begin() + long(test.length));
        const Bytes key = FromHex(test.key);
        EXPECT_EQ(CmacHex(key, part, {}), test.tag) << test.key << " " << test.length;
        // Fed in uneven pieces, a block boundary among them, the tag stays the same.
        if (test.length == 64) {
            // The cuts fall at 1, 16, 32 and 49, leaving 15 bytes. When a feed ends on byte 16 it
            // is not yet known whether that block is the last, so it cannot be treated as an
            // ordinary one until more data comes.
            EXPECT_EQ(CmacHex(key, part, {1, 15, 16, 17}), test.tag);
        }
        if (test.length == 40) {
            // A feed of length 0 between two full blocks must change nothing; the last call then
            // brings the 8 remaining bytes.
            EXPECT_EQ(CmacHex(key, part, {16, 0, 16}), test.tag);
        }
    }
}

TEST(Cmac, AbsentDataWithALength) {
    TAesContext context;
    const uint8_t key[16] = {};
    ASSERT_EQ(OmacStart(key, 128, context), 0);
    // A null pointer is an error only together with a nonzero length.
    EXPECT_EQ(OmacFeed(nullptr, 3, context), kCipherNoData);
    EXPECT_EQ(OmacFeed(nullptr, 0, context), kCipherOk);
    EXPECT_EQ(OmacStart(key, 100, context), kCipherBadKeySize);
}

TEST(Eax, MatchesPycryptodomeForRandomKeysNoncesAndLengths) {
    // Every case goes to one oracle run: key, nonce and plaintext per line, in hex.
    std::vector<std::string> arguments;
    std::vector<EaxResult> ours;
    const size_t keyLengths[] = {16, 24, 32};
    const size_t messageLengths[] = {0, 1, 15, 16, 17, 31, 32, 33, 100, 1000, 4097};
    for (size_t i = 0; i < std::size(messageLengths); ++i) {
        const Bytes key = RandomBytes(keyLengths[i % 3]);
        const Bytes nonce = RandomBytes(1 + platform::SecureRandomBelow(40));
        const Bytes plain = RandomBytes(messageLengths[i]);
        // Hex digits never contain a colon, so the script can split on it. An empty plaintext
        // leaves an empty third field, which bytes.fromhex turns into no bytes.
        arguments.push_back(ToHex(key) + ":" + ToHex(nonce) + ":" + ToHex(plain));
        ours.push_back(RunEax(true, key, nonce, plain, {}));
    }
    platform::ProcessOutcome outcome =
        RunPycryptodome("for case in sys.argv[1:]:\n"
                        "    key, nonce, plain = (bytes.fromhex(x) for x in case.split(':'))\n"
                        "    c = AES.new(key, AES.MODE_EAX, nonce=nonce, mac_len=16)\n"
                        "    out, tag = c.encrypt_and_digest(plain)\n"
                        "    print(out.hex() + ':' + tag.hex())\n",
                        arguments);
    ASSERT_EQ(outcome.exitCode, 0) << outcome.output;
    std::istringstream lines(outcome.output);
    std::string line;
    // Answers are matched to cases by their order. They are compared as text, so ToHex has to
    // write lower case as Python does.
    for (size_t i = 0; i < ours.size(); ++i) {
        ASSERT_TRUE(std::getline(lines, line)) << i;
        EXPECT_EQ(line, ToHex(ours[i].output) + ":" + ours[i].tag) << "case " << i;
    }
}

TEST(Eax, DecryptionRoundTripsAndAnySplitGivesTheSameTag) {
    const Bytes key = RandomBytes(32), nonce = RandomBytes(32), plain = RandomBytes(49);
    const EaxResult whole = RunEax(true, key, nonce, plain, {});
    const EaxResult pieces = RunEax(true, key, nonce, plain, {1, 15, 16, 17});
    EXPECT_EQ(ToHex(pieces.output), ToHex(whole.output));
    EXPECT_EQ(pieces.tag, whole.tag);

    // Decryption is cut at 17, 33 and 48, where encryption was cut at 1, 16 and 32, so the two
    // directions share no cut.
    const EaxResult back = RunEax(false, key, nonce, whole.output, {17, 16, 15, 1});
    EXPECT_EQ(ToHex(back.output), ToHex(plain));
    EXPECT_EQ(back.tag, whole.tag);

    // One changed bit in the second ciphertext block, or in the nonce, must change the tag. The
    // part calls still succeed and hand out plaintext, so a caller learns of the change only by
    // comparing tags.
    Bytes altered = whole.output;
    altered[20] ^= 0x01;
    EXPECT_NE(RunEax(false, key, nonce, altered, {}).tag, whole.tag);
    Bytes otherNonce = nonce;
    otherNonce[0] ^= 0x80;
    EXPECT_NE(RunEax(false, key, otherNonce, whole.output, {}).tag, whole.tag);
}

TEST(Eax, StartRefusesBadKeysAndAbsentNonce) {
    TEaxContext context;
    const uint8_t key[32] = {};
    EXPECT_EQ(EaxStart(key, 100, key, 16, context), kCipherBadKeySize);
    EXPECT_EQ(EaxStart(key, 256, nullptr, 16, context), kCipherNoData);
    // This start has to succeed, so that the errors below come from the absent data and not from
    // an unready context.
    ASSERT_EQ(EaxStart(key, 256, key, 16, context), 0);
    EXPECT_EQ(EaxEncryptPart(nullptr, nullptr, 4, context), kCipherNoData);
    // Here the input is present and only the output is null, which is refused as well.
    EXPECT_EQ(EaxDecryptPart(key, nullptr, 4, context), kCipherNoData);
}

} // namespace cipher_mode_tests
