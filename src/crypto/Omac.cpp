/*
 * Computes a 16-byte AES authentication tag as a CBC chain whose last block is masked with a
 * subkey made from the key. The context holds all the state: blockA is the chaining value, blockB
 * collects input and bufferIndex counts the bytes in it. Call OmacStart, go on only if it returns
 * kCipherOk, then feed any number of times and finish once.
 */
#include "crypto/Omac.h"

#include <algorithm>
#include <cstring>

namespace {

void ChainBlock(TAesContext& context, const uint8_t* block) {
    for (int i = 0; i < 16; ++i)
        context.blockA[i] ^= block[i];
    AesEncryptBlock(context, context.blockA, context.blockA);
}

// Multiplication by x in GF(2^128).
void DoubleBlock(uint8_t block[16]) {
    // Saved first, because the shift pushes this top bit out of the block; byte 0 is the most
    // significant.
    const uint8_t carry = block[0] & 0x80;
    for (int i = 0; i < 15; ++i)
        block[i] = static_cast<uint8_t>((block[i] << 1) | (block[i + 1] >> 7));
    block[15] = static_cast<uint8_t>(block[15] << 1);
    // The lost bit stands for x^128, which the field reduces to x^7 + x^2 + x + 1, or 0x87.
    if (carry) block[15] ^= 0x87;
}

} // namespace

int32_t OmacStart(const void* key, uint16_t keyBits, TAesContext& context) {
    int32_t code = AesExpandKey(key, keyBits, context);
    if (code != kCipherOk) return code;
    std::memset(context.blockA, 0, sizeof context.blockA);
    std::memset(context.blockB, 0, sizeof context.blockB);
    context.bufferIndex = 0;
    return kCipherOk;
}

int32_t OmacFeed(const void* data, int32_t length, TAesContext& context) {
    if (length == 0) return kCipherOk;
    if (!data) return kCipherNoData;
    const auto* in = static_cast<const uint8_t*>(data);
    while (length > 0) {
        // A full block is chained only now that more data follows: the last one waits for the
        // finish, which treats it differently.
        if (context.bufferIndex == 16) {
            ChainBlock(context, context.blockB);
            context.bufferIndex = 0;
        }
        if (context.bufferIndex == 0) {
            // Strictly more than 16: of 32 bytes, the first 16 are chained here and the other 16
            // wait in blockB.
            for (; length > 16; in += 16, length -= 16)
                ChainBlock(context, in);
        }
        const int32_t count = std::min<int32_t>(16 - context.bufferIndex, length);
        std::memcpy(context.blockB + context.bufferIndex, in, static_cast<size_t>(count));
        context.bufferIndex = static_cast<uint16_t>(context.bufferIndex + count);
        in += count;
        length -= count;
    }
    return kCipherOk;
}

void OmacFinish(uint8_t tag[16], TAesContext& context) {
    uint8_t subkey[16] = {};
    AesEncryptBlock(context, subkey, subkey);
    DoubleBlock(subkey);
    // A short or empty last block is padded and takes the subkey doubled twice, a full one the
    // subkey doubled once. Without that difference a message that already ends in the padding
    // bytes would share its tag with the shorter one.
    if (context.bufferIndex < 16) {
        context.blockB[context.bufferIndex] = 0x80;
        std::memset(context.blockB + context.bufferIndex + 1, 0, 15u - context.bufferIndex);
        DoubleBlock(subkey);
    }
    for (int i = 0; i < 16; ++i)
        context.blockB[i] ^= subkey[i];
    ChainBlock(context, context.blockB);
    std::memcpy(tag, context.blockA, 16);
    WipeBytes(subkey, sizeof subkey);
    WipeBytes(&context, sizeof context);
}
