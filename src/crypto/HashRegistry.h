#pragma once

#include "crypto/HashTypes.h"

#include <cstdint>
#include <string_view>

// The registry of hash algorithms: a small id maps to a constant descriptor, so generic code
// (HMAC, PBKDF2) runs any registered hash without knowing which one it is. The built-in
// algorithms are registered before the first lookup; afterwards the table is only read.

inline constexpr int32_t kHashIdMd4 = 0;
inline constexpr int32_t kHashIdMd5 = 1;
inline constexpr int32_t kHashIdRipemd160 = 2;
inline constexpr int32_t kHashIdSha1 = 3;
inline constexpr int32_t kHashIdSha256 = 5;
inline constexpr int32_t kHashIdSha512 = 7;
inline constexpr int32_t kHashIdWhirlpool = 8;
inline constexpr int32_t kHashIdSha3_256 = 12;
inline constexpr int32_t kHashIdSha3_512 = 14;
inline constexpr int32_t kHashRegistrySlots = 19; // ids 0 to 18

// Stores desc in slot id when it is a well-formed descriptor of that id; otherwise nothing changes.
void AddHashDescriptor(uint32_t id, const THashDescriptor* desc);

// The descriptor of id, or nullptr for an id outside 0 to 18, an empty slot or a bad record.
const THashDescriptor* GetHashDescriptor(int32_t id);

// The registered descriptor whose name matches, ignoring ASCII case ("sha256", "SHA256").
const THashDescriptor* FindHashDescriptor(std::string_view name);

// Start, one feed of the whole buffer and finish on a context of its own. Without a valid
// descriptor nothing happens and digest keeps its bytes.
void HashWholeBuffer(const THashDescriptor* desc, THashDigest& digest, const void* data,
                     int32_t length);
