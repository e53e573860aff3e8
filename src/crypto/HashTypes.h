#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The value types shared by every checksum and hash algorithm of the library: the caller-owned
// context, the digest buffer and the descriptor through which the registry offers a hash.

// Room for the largest digest of the library; an algorithm fills only its digest length.
using THashDigest = std::array<uint8_t, 64>;

// Running state of the block hashes (MD4, MD5, RIPEMD-160, SHA-1, SHA-256, SHA-512, Whirlpool).
struct TBlockHashContext {
    union {
        uint32_t w32[16];
        uint64_t w64[8];
        uint8_t bytes[64];
    } state;
    uint32_t bitCount[4]; // message bits fed so far, least significant word first
    uint8_t buffer[128];  // pending part of a block
    int32_t bufferCount;  // 0 to block length - 1 between calls
};

// The Keccak sponge under SHA-3 and SHAKE.
struct TKeccakContext {
    uint64_t lanes[25];
    uint8_t queue[192]; // data waiting to be absorbed, or output waiting to be squeezed
    uint16_t rateBits;
    uint16_t capacityBits;
    uint16_t queueBits;
    uint16_t fixedOutputBits; // 0 for SHAKE
    uint16_t squeezeBits;     // output bits still available in the queue
    uint16_t squeezing;
    uint16_t error;
};

struct TBlake2sContext {
    uint32_t h[8];
    uint32_t counter[2]; // bytes compressed, low word first
    uint8_t buffer[64];
    int32_t bufferCount;
    int32_t digestLength;
};

struct TBlake2bContext {
    uint64_t h[8];
    uint64_t counter[2]; // only the low word counts
    uint8_t buffer[128];
    int32_t bufferCount;
    int32_t digestLength;
};

// 448 bytes that hold the state of any one algorithm; the layout belongs to the algorithm.
union THashContext {
    alignas(16) uint8_t raw[448];
    TBlockHashContext block;
    TKeccakContext keccak;
    TBlake2sContext blake2s;
    TBlake2bContext blake2b;
};
static_assert(sizeof(THashContext) == 448);

using THashStartProc = void (*)(THashContext& context);
using THashFeedProc = void (*)(THashContext& context, const void* data, int32_t length);
using THashFinishProc = void (*)(THashContext& context, THashDigest& digest);
using THashFinishBitsProc = void (*)(THashContext& context, THashDigest& digest, uint8_t lastBits,
                                     int32_t bitCount);

inline constexpr uint16_t kHashDescriptorSignature = 0x3D7A;
inline constexpr uint16_t kHashDescriptorSize = 100; // format marker of the record
inline constexpr uint32_t kHashDescriptorVersion = 0x00020002;

// One constant record per registered algorithm.
struct THashDescriptor {
    uint16_t signature;
    uint16_t size;
    uint32_t version;
    uint16_t blockLength; // for the SHA-3 sponge the rate in bytes
    uint16_t digestLength;
    THashStartProc start;
    THashFinishProc finish; // FinishDigest
    THashFeedProc feed;     // FeedLong
    uint32_t algorithmId;
    char name[20]; // at most 19 characters, zero-terminated
    const uint32_t* oid;
    uint16_t oidCount;
    uint16_t filler;
    THashFinishBitsProc finishBits;
    uint8_t reserved[20];
};
