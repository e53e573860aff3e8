/*
 * Runs EAX as three OMACs under one key plus AES counter mode. EaxStart turns the nonce into a tag
 * that also serves as the first counter block, the part functions feed the ciphertext to its OMAC,
 * and EaxTag combines the three tags and wipes the context.
 */
#include "crypto/Eax.h"

#include "crypto/Omac.h"

#include <cstring>

namespace {

// The tweak block [n]: fifteen zero bytes, then n.
void FeedTweak(uint8_t n, TAesContext& omac) {
    uint8_t tweak[16] = {};
    tweak[15] = n;
    OmacFeed(tweak, 16, omac);
}

} // namespace

int32_t EaxStart(const void* key, uint16_t keyBits, const void* nonce, uint16_t nonceLength,
                 TEaxContext& context) {
    std::memset(&context, 0, sizeof context);
    int32_t code = OmacStart(key, keyBits, context.headerOmac);
    if (code != kCipherOk) return code;

    // Copying the keyed state saves a second key setup; headerOmac must still be without a tweak
    // here.
    TAesContext nonceOmac = context.headerOmac;
    FeedTweak(0, nonceOmac);
    code = OmacFeed(nonce, nonceLength, nonceOmac);
    if (code != kCipherOk) {
        WipeBytes(&nonceOmac, sizeof nonceOmac);
        return code;
    }
    OmacFinish(context.nonceTag, nonceOmac);

    code = AesCtrStart(key, keyBits, context.nonceTag, context.counterMode);
    if (code != kCipherOk) return code;

    // The copy comes before tweak 1 goes into headerOmac, or the ciphertext OMAC would absorb both
    // tweaks.
    context.ciphertextOmac = context.headerOmac;
    FeedTweak(2, context.ciphertextOmac);
    FeedTweak(1, context.headerOmac);
    return kCipherOk;
}

int32_t EaxEncryptPart(const void* src, void* dst, int32_t length, TEaxContext& context) {
    int32_t code = AesCtrCrypt(src, dst, length, context.counterMode);
    if (code != kCipherOk) return code;
    return OmacFeed(dst, length > 0 ? length : 0, context.ciphertextOmac);
}

int32_t EaxDecryptPart(const void* src, void* dst, int32_t length, TEaxContext& context) {
    // Checked before the OMAC absorbs anything, so this failure leaves the context unchanged.
    if (length > 0 && !dst) return kCipherNoData;
    // The ciphertext is absorbed first because decrypting in place overwrites it.
    int32_t code = OmacFeed(src, length > 0 ? length : 0, context.ciphertextOmac);
    if (code != kCipherOk) return code;
    return AesCtrCrypt(src, dst, length, context.counterMode);
}

void EaxTag(uint8_t tag[16], TEaxContext& context) {
    uint8_t headerTag[16], ciphertextTag[16];
    OmacFinish(headerTag, context.headerOmac);
    OmacFinish(ciphertextTag, context.ciphertextOmac);
    for (int i = 0; i < 16; ++i)
        tag[i] = context.nonceTag[i] ^ headerTag[i] ^ ciphertextTag[i];
    WipeBytes(headerTag, sizeof headerTag);
    WipeBytes(ciphertextTag, sizeof ciphertextTag);
    WipeBytes(&context, sizeof context);
}
