#pragma once

#include "crypto/Aes.h"

// EAX over AES (no header data) with a 16-byte tag.
struct TEaxContext {
    TAesContext headerOmac;
    TAesContext ciphertextOmac;
    TAesContext counterMode;
    uint8_t nonceTag[16];
};

int32_t EaxStart(const void* key, uint16_t keyBits, const void* nonce, uint16_t nonceLength,
                 TEaxContext& context);

// The next part of the message; src and dst may be the same buffer.
int32_t EaxEncryptPart(const void* src, void* dst, int32_t length, TEaxContext& context);
int32_t EaxDecryptPart(const void* src, void* dst, int32_t length, TEaxContext& context);

// The tag of everything encrypted or decrypted since the start; called once, at the end. The
// context is wiped afterwards.
void EaxTag(uint8_t tag[16], TEaxContext& context);
