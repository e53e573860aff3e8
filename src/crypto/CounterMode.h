#pragma once

#include "crypto/CipherCodes.h"

#include <cstdint>
#include <cstring>

// Counter mode over any 128-bit block cipher: the counter block is one 128-bit big-endian integer.

// Adds 1 to the counter block, wrapping from all ones to all zeros.
void IncrementCounterBlock(uint8_t counter[16]);

// Exclusive-or of length bytes of src with the key stream into dst (src and dst may be the same).
// keyStream holds the encrypted counter block, index how many of its bytes were used; encrypt
// turns the counter block into the next key-stream block. Consecutive calls continue the stream.
template <typename EncryptCounter>
int32_t CounterModeCrypt(const void* src, void* dst, int32_t length, uint8_t counter[16],
                         uint8_t keyStream[16], uint16_t& index, EncryptCounter encrypt) {
    if (length <= 0) return kCipherOk;
    if (!src || !dst) return kCipherNoData;
    const auto* in = static_cast<const uint8_t*>(src);
    auto* out = static_cast<uint8_t*>(dst);
    // Whole blocks straight from the caller's buffer while the stream is at a block start.
    while (index == 0 && length >= 16) {
        for (int i = 0; i < 16; ++i)
            out[i] = in[i] ^ keyStream[i];
        IncrementCounterBlock(counter);
        encrypt(counter, keyStream);
        in += 16;
        out += 16;
        length -= 16;
    }
    for (; length > 0; --length) {
        if (index == 16) {
            IncrementCounterBlock(counter);
            encrypt(counter, keyStream);
            index = 0;
        }
        *out++ = *in++ ^ keyStream[index++];
    }
    return kCipherOk;
}
