#pragma once

#include "crypto/CipherCodes.h"

#include <cstdint>

// Twofish with 16 rounds, forward direction only, with counter mode.
struct TTwofishContext {
    uint8_t counterBlock[16];
    uint8_t keyStreamBlock[16];
    uint16_t bufferIndex;
    uint32_t subkeys[40];         // K0..K3 input whitening, K4..K7 output whitening, K8..K39 rounds
    uint32_t keyedTables[4][256]; // each key-dependent S-box combined with its MDS column
};

// kCipherBadKeySize for a key that is not 128, 192 or 256 bits.
int32_t TwofishExpandKey(const void* key, uint16_t keyBits, TTwofishContext& context);

// One block through the cipher; in and out may be the same block.
void TwofishEncryptBlock(const TTwofishContext& context, const uint8_t in[16], uint8_t out[16]);

// Counter mode exactly as for AES, with Twofish as the cipher.
int32_t TwofishCtrStart(const void* key, uint16_t keyBits, const uint8_t iv[16],
                        TTwofishContext& context);
int32_t TwofishCtrCrypt(const void* src, void* dst, int32_t length, TTwofishContext& context);
