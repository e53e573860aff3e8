#pragma once

#include "crypto/Aes.h"

// OMAC1 (CMAC) over AES with a 16-byte tag.

// Expands the key, clears the chaining value and empties the collected block.
int32_t OmacStart(const void* key, uint16_t keyBits, TAesContext& context);

// kCipherNoData when data is absent and length is not 0.
int32_t OmacFeed(const void* data, int32_t length, TAesContext& context);

// The tag of everything fed; the context is wiped and must be started again before further use.
void OmacFinish(uint8_t tag[16], TAesContext& context);
