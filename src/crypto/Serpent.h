#pragma once

#include "crypto/CipherCodes.h"

#include <cstdint>

// Serpent with 32 rounds, forward direction only, with counter mode (as Twofish and AES).
struct TSerpentContext {
    uint8_t counterBlock[16];
    uint8_t keyStreamBlock[16];
    uint16_t bufferIndex;
    uint32_t subkeys[33][4];
};

// kCipherBadKeySize for a key that is not 128, 192 or 256 bits.
int32_t SerpentExpandKey(const void* key, uint16_t keyBits, TSerpentContext& context);
// One block through the cipher; in and out may be the same block.
void SerpentEncryptBlock(const TSerpentContext& context, const uint8_t in[16], uint8_t out[16]);
int32_t SerpentCtrStart(const void* key, uint16_t keyBits, const uint8_t iv[16],
                        TSerpentContext& context);
int32_t SerpentCtrCrypt(const void* src, void* dst, int32_t length, TSerpentContext& context);
