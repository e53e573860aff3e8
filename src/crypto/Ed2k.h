#pragma once

#include "crypto/HashTypes.h"

#include <array>
#include <cstdint>

// The eDonkey hash: MD4 of each 9,728,000-byte chunk, and MD4 over the chunk digests when there
// is more than one chunk. Data that ends exactly on a chunk boundary has two accepted forms:
// without and with a last, empty chunk; the result carries both.

inline constexpr int32_t kEd2kChunkSize = 9728000;

struct TEd2kContext {
    THashContext outer; // absorbs the chunk digests
    THashContext chunk;
    std::array<uint8_t, 16> lastChunkDigest;
    int32_t bytesInChunk;
    int32_t completedChunks;
};

struct TEd2kResult {
    std::array<uint8_t, 16> first;  // without the empty chunk
    std::array<uint8_t, 16> second; // with it
    bool differ;                    // the data is a non-zero multiple of the chunk size
};

void Ed2kStart(TEd2kContext& context);
void Ed2kFeed(TEd2kContext& context, const void* data, uint16_t length);
// Leaves the context all zero.
void Ed2kFinish(TEd2kContext& context, TEd2kResult& result);
