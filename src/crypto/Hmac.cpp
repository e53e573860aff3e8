/*
 * Computes a keyed digest through the function pointers of a hash descriptor. HmacStart opens the
 * inner hash with the padded key, HmacFeed adds the message, and HmacFinish hashes the inner
 * digest again under the outer pad. keyPad has to survive from start to finish, since both pads
 * come from it.
 */
#include "crypto/Hmac.h"

#include "crypto/CipherCodes.h"
#include "crypto/HashRegistry.h"

#include <cstring>

void HmacStart(THmacContext& context, const THashDescriptor* desc, const void* key,
               uint16_t keyLength) {
    std::memset(&context, 0, sizeof context);
    if (!desc || desc->blockLength > sizeof context.keyPad || desc->digestLength > 64) return;
    if (!key && keyLength > 0) return;
    context.desc = desc;
    // With a 64-byte block, a 64-byte key is copied and a 65-byte key is hashed first.
    if (keyLength > desc->blockLength) {
        THashDigest keyDigest{};
        HashWholeBuffer(desc, keyDigest, key, keyLength);
        std::memcpy(context.keyPad, keyDigest.data(), desc->digestLength);
        WipeBytes(keyDigest.data(), keyDigest.size());
    } else if (keyLength > 0) {
        std::memcpy(context.keyPad, key, keyLength);
    }
    // Covers the zeros behind a short key too.
    for (uint16_t i = 0; i < desc->blockLength; ++i)
        context.keyPad[i] ^= 0x36;
    desc->start(context.hash);
    desc->feed(context.hash, context.keyPad, desc->blockLength);
}

void HmacFeed(THmacContext& context, const void* data, int32_t length) {
    if (!context.desc || !data || length <= 0) return;
    context.desc->feed(context.hash, data, length);
}

void HmacFinish(THmacContext& context, THashDigest& mac) {
    const THashDescriptor* desc = context.desc;
    if (!desc) return;
    desc->finish(context.hash, mac);
    // 0x36 ^ 0x6A = 0x5C: the inner pad becomes the outer pad.
    for (uint16_t i = 0; i < desc->blockLength; ++i)
        context.keyPad[i] ^= 0x6A;
    desc->start(context.hash);
    desc->feed(context.hash, context.keyPad, desc->blockLength);
    // mac still holds the inner digest here.
    desc->feed(context.hash, mac.data(), desc->digestLength);
    desc->finish(context.hash, mac);
    WipeBytes(&context, sizeof context);
}
