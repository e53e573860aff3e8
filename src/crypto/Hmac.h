#pragma once

#include "crypto/HashTypes.h"

#include <cstdint>

// HMAC (RFC 2104) over any hash of the registry, reached only through its descriptor.
struct THmacContext {
    THashContext hash;
    uint8_t keyPad[144];         // room for the largest block length of a registered hash
    const THashDescriptor* desc; // nullptr: the context is inert
};

// Without a descriptor (or with an absent key of non-zero length) the context stays inert, and
// feeding and finishing it do nothing.
void HmacStart(THmacContext& context, const THashDescriptor* desc, const void* key,
               uint16_t keyLength);
void HmacFeed(THmacContext& context, const void* data, int32_t length);
// The first digest-length bytes of mac are the HMAC value; the context is wiped.
void HmacFinish(THmacContext& context, THashDigest& mac);
