#pragma once

#include "crypto/Eax.h"

#include <cstdint>
#include <string>

// The primitives under the encrypted password list: AES-256 in EAX mode under a key derived from
// the master password with PBKDF2-HMAC-Whirlpool (12-byte salt, 1000 iterations).

struct TEaxFileHeader {
    uint8_t mark;        // 0xFC
    uint8_t kind;        // 0xA5
    uint8_t salt[12];    // chosen by the writer before the key derivation
    uint8_t verifier[2]; // bytes 64 and 65 of the key material
};
static_assert(sizeof(TEaxFileHeader) == 16);

inline constexpr uint8_t kEaxFileMark = 0xFC;
inline constexpr uint8_t kEaxFileKind = 0xA5;
inline constexpr int32_t kEaxFileIterations = 1000;

// Derives the key material from the password and the header's salt, starts EAX with its key and
// nonce, then writes the verifier and the mark bytes into the header. The code of the key
// derivation or of the EAX start; on a non-zero code the header is left as it was.
int32_t EaxFileDeriveKey(TEaxContext& context, const void* password, uint16_t passwordLength,
                         TEaxFileHeader& header);

// EaxFileDeriveKey with the first 255 bytes of the password: the entry of writer and reader.
int32_t EaxFileStart(TEaxContext& context, const std::string& password, TEaxFileHeader& header);

// Encrypt or decrypt the next piece in place; a long text goes in consecutive pieces.
int32_t EaxFileEncrypt(TEaxContext& context, void* buffer, uint16_t length);
int32_t EaxFileDecrypt(TEaxContext& context, void* buffer, uint16_t length);

// The tag of everything encrypted or decrypted since the start.
void EaxFileTag(TEaxContext& context, uint8_t tag[16]);

// The writer's salt: the first 12 bytes of the SHA-1 digest of a fresh random block.
void EaxFileChooseSalt(TEaxFileHeader& header);
