#pragma once

#include "crypto/CipherCodes.h"

#include <cstdint>
#include <cstring>

// Counter mode over any 128-bit block cipher: the counter block is one 128-bit big-endian integer.

// Adds 1 to the counter block, wrapping from all ones to all zeros.
void IncrementCounterBlock(uint8_t counter[16]);

// Adds n to the counter block, wrapping as IncrementCounterBlock does.
void AddToCounterBlock(uint8_t counter[16], uint64_t n);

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

// CounterModeCrypt with the key stream of whole runs of blocks from one call of
// encryptMany(firstCounter, out, count), which writes the encryptions of count consecutive
// counter blocks: the fast kernels work on several blocks at once.
template <typename EncryptCounter, typename EncryptMany>
int32_t CounterModeCryptMany(const void* src, void* dst, int32_t length, uint8_t counter[16],
                             uint8_t keyStream[16], uint16_t& index, EncryptCounter encrypt,
                             EncryptMany encryptMany) {
    if (length <= 0) return kCipherOk;
    if (!src || !dst) return kCipherNoData;
    const auto* in = static_cast<const uint8_t*>(src);
    auto* out = static_cast<uint8_t*>(dst);
    constexpr int32_t kRunBlocks = 64;
    alignas(64) uint8_t stream[(kRunBlocks + 1) * 16];
    // The rest of a started key-stream block first, so that the runs begin at a block start.
    while (index != 0 && index < 16 && length > 0) {
        *out++ = *in++ ^ keyStream[index++];
        --length;
    }
    if (index == 16 && length >= 32) {
        IncrementCounterBlock(counter);
        encrypt(counter, keyStream);
        index = 0;
    }
    // keyStream already holds the block of the current counter: a run of n blocks encrypts the
    // n counters after it, the last of which is the next run's first block.
    while (index == 0 && length >= 32) {
        const int32_t blocks = length / 16 < kRunBlocks ? length / 16 : kRunBlocks;
        std::memcpy(stream, keyStream, 16);
        uint8_t next[16];
        std::memcpy(next, counter, 16);
        IncrementCounterBlock(next);
        encryptMany(next, stream + 16, static_cast<size_t>(blocks));
        const int32_t bytes = blocks * 16;
        // Eight bytes at a time: src and dst may overlap, which keeps the compiler from
        // vectorizing a byte loop.
        for (int32_t i = 0; i < bytes; i += 8) {
            uint64_t a, b;
            std::memcpy(&a, in + i, 8);
            std::memcpy(&b, stream + i, 8);
            a ^= b;
            std::memcpy(out + i, &a, 8);
        }
        std::memcpy(keyStream, stream + bytes, 16);
        AddToCounterBlock(counter, static_cast<uint64_t>(blocks));
        in += bytes;
        out += bytes;
        length -= bytes;
    }
    return CounterModeCrypt(in, out, length, counter, keyStream, index, encrypt);
}
