/*
 * Stretches a password and the header's salt into an AES key, a nonce and a verifier, then
 * encrypts or decrypts in place with EAX. A writer calls EaxFileChooseSalt before EaxFileStart,
 * and both sides take the tag after the last piece.
 */
#include "crypto/EaxFile.h"

#include "crypto/HashRegistry.h"
#include "crypto/Pbkdf2.h"
#include "crypto/RandomPool.h"
#include "crypto/Sha1.h"

#include <algorithm>
#include <cstring>

int32_t EaxFileDeriveKey(TEaxContext& context, const void* password, uint16_t passwordLength,
                         TEaxFileHeader& header) {
    // Bytes 0-31 the AES-256 key, 32-63 the EAX nonce, 64-65 the verifier.
    uint8_t material[66];
    int32_t code =
        DeriveKeyPbkdf2(GetHashDescriptor(kHashIdWhirlpool), password, passwordLength, header.salt,
                        sizeof header.salt, kEaxFileIterations, material, sizeof material);
    if (code == kPbkdf2Ok) code = EaxStart(material, 256, material + 32, 32, context);
    if (code == kCipherOk) {
        // This replaces the verifier the header held, so a caller that compares it with a stored
        // one must keep a copy beforehand.
        header.verifier[0] = material[64];
        header.verifier[1] = material[65];
        header.mark = kEaxFileMark;
        header.kind = kEaxFileKind;
    }
    // Reached on failure too, so the key material does not stay on the stack.
    WipeBytes(material, sizeof material);
    return code;
}

int32_t EaxFileStart(TEaxContext& context, const std::string& password, TEaxFileHeader& header) {
    // Passwords that agree in their first 255 bytes give the same key under the same salt.
    const auto length = static_cast<uint16_t>(std::min<size_t>(password.size(), 255));
    return EaxFileDeriveKey(context, password.data(), length, header);
}

int32_t EaxFileEncrypt(TEaxContext& context, void* buffer, uint16_t length) {
    return EaxEncryptPart(buffer, buffer, length, context);
}

int32_t EaxFileDecrypt(TEaxContext& context, void* buffer, uint16_t length) {
    return EaxDecryptPart(buffer, buffer, length, context);
}

void EaxFileTag(TEaxContext& context, uint8_t tag[16]) {
    EaxTag(tag, context);
}

void EaxFileChooseSalt(TEaxFileHeader& header) {
    TRandomBlock block;
    MakeRandomBlock(block);
    THashContext context;
    // The salt is cut from a digest, so the raw random block does not appear in the header.
    Sha1Start(context);
    Sha1FeedLong(context, block.data(), static_cast<int32_t>(block.size()));
    TSha1Digest digest;
    Sha1Finish(context, digest);
    std::memcpy(header.salt, digest.data(), sizeof header.salt);
    WipeBytes(block.data(), block.size());
    WipeBytes(digest.data(), digest.size());
}
