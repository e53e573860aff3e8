#pragma once

#include "crypto/CipherCodes.h"

#include <cstdint>

// AES (FIPS 197), forward direction only, with counter mode. OMAC and EAX build on the context.
struct TAesContext {
    uint32_t roundKeys[60]; // up to 15 round keys of four big-endian words
    uint8_t blockA[16];     // counter block (counter mode) or chaining value (OMAC)
    uint8_t blockB[16];     // key-stream block (counter mode) or collected block (OMAC)
    uint16_t bufferIndex;   // bytes of blockB used (counter mode) or filled (OMAC)
    uint16_t rounds;        // 10, 12 or 14
    uint16_t keyBits;       // 128, 192 or 256
};

// Expands the key for encryption and sets the buffer index to 0; kCipherBadKeySize for a key
// that is not 128, 192 or 256 bits.
int32_t AesExpandKey(const void* key, uint16_t keyBits, TAesContext& context);

// One block through the cipher; in and out may be the same block.
void AesEncryptBlock(const TAesContext& context, const uint8_t in[16], uint8_t out[16]);

// Counter mode: the key, and the iv as the first counter block.
int32_t AesCtrStart(const void* key, uint16_t keyBits, const uint8_t iv[16], TAesContext& context);

// dst := src exclusive-or the key stream (encryption and decryption alike; in place allowed).
// kCipherNoData when a buffer is absent and length is above 0.
int32_t AesCtrCrypt(const void* src, void* dst, int32_t length, TAesContext& context);
