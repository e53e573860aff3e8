/*
 * Maps small ids to hash descriptors in one process-wide table, which fills itself with the
 * built-in algorithms on first access. Additions pass through Store, lookups by name go through
 * the lookup by id, and HashWholeBuffer runs a descriptor's functions in order.
 */
#include "crypto/HashRegistry.h"

#include "crypto/Keccak.h"
#include "crypto/Md4.h"
#include "crypto/Md5.h"
#include "crypto/Ripemd160.h"
#include "crypto/Sha1.h"
#include "crypto/Sha256.h"
#include "crypto/Sha512.h"
#include "crypto/Whirlpool.h"

#include <array>

namespace {

bool IsWellFormed(const THashDescriptor* desc) {
    return desc && desc->signature == kHashDescriptorSignature &&
           desc->version == kHashDescriptorVersion && desc->size == kHashDescriptorSize;
}

using Slots = std::array<const THashDescriptor*, kHashRegistrySlots>;

// Drops a bad descriptor without a report; a good one replaces whatever the slot held.
void Store(Slots& slots, uint32_t id, const THashDescriptor* desc) {
    if (id < slots.size() && IsWellFormed(desc) && desc->algorithmId == id) slots[id] = desc;
}

// The table, filled with the built-in algorithms on first use (thread-safe by the language).
Slots& Registry() {
    // The language guards only this first fill. Later additions take no lock, so they must not run
    // alongside lookups in other threads.
    static Slots slots = [] {
        Slots s{};
        for (const THashDescriptor* desc :
             {&kMd4Descriptor, &kMd5Descriptor, &kRipemd160Descriptor, &kSha1Descriptor,
              &kSha256Descriptor, &kSha512Descriptor, &kWhirlpoolDescriptor, &kSha3_256Descriptor,
              &kSha3_512Descriptor})
            Store(s, desc->algorithmId, desc);
        return s;
    }();
    return slots;
}

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

} // namespace

void AddHashDescriptor(uint32_t id, const THashDescriptor* desc) {
    Store(Registry(), id, desc);
}

const THashDescriptor* GetHashDescriptor(int32_t id) {
    // Negative ids must be turned away before the cast below, which would make them huge indexes.
    if (id < 0 || id >= kHashRegistrySlots) return nullptr;
    const THashDescriptor* desc = Registry()[static_cast<size_t>(id)];
    if (!desc || desc->signature != kHashDescriptorSignature ||
        desc->algorithmId != static_cast<uint32_t>(id))
        return nullptr;
    return desc;
}

const THashDescriptor* FindHashDescriptor(std::string_view name) {
    // Ids are tried in ascending order, so the lowest id wins if two descriptors share a name.
    for (int32_t id = 0; id < kHashRegistrySlots; ++id) {
        const THashDescriptor* desc = GetHashDescriptor(id);
        if (!desc) continue;
        std::string_view own(desc->name);
        if (own.size() != name.size()) continue;
        bool same = true;
        for (size_t i = 0; i < own.size() && same; ++i)
            same = LowerAscii(own[i]) == LowerAscii(name[i]);
        if (same) return desc;
    }
    return nullptr;
}

void HashWholeBuffer(const THashDescriptor* desc, THashDigest& digest, const void* data,
                     int32_t length) {
    // Only the signature is checked, so a descriptor that was never registered works here too.
    if (!desc || desc->signature != kHashDescriptorSignature) return;
    THashContext context;
    desc->start(context);
    desc->feed(context, data, length);
    desc->finish(context, digest);
}
