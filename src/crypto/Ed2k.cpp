/*
 * Hashes a stream in fixed-size chunks with two MD4 contexts: the inner one takes the data, the
 * outer one the digest of each full chunk. Ed2kFinish then picks the result from the number of
 * full chunks and whether a partial one is open.
 */
#include "crypto/Ed2k.h"

#include "crypto/Md4.h"

#include <cstring>

void Ed2kStart(TEd2kContext& context) {
    Md4Start(context.outer);
    Md4Start(context.chunk);
    context.lastChunkDigest.fill(0);
    context.bytesInChunk = 0;
    context.completedChunks = 0;
}

void Ed2kFeed(TEd2kContext& context, const void* data, uint16_t length) {
    if (!data) return;
    auto* in = static_cast<const uint8_t*>(data);
    int32_t left = length;
    while (left > 0) {
        // Never zero, because a full chunk resets bytesInChunk at once; the loop therefore always
        // advances.
        int32_t room = kEd2kChunkSize - context.bytesInChunk;
        if (left < room) {
            Md4FeedLong(context.chunk, in, left);
            context.bytesInChunk += left;
            return;
        }
        // A chunk is completed the moment it is full, also when no more data follows.
        Md4FeedLong(context.chunk, in, room);
        in += room;
        left -= room;
        Md4Finish(context.chunk, context.lastChunkDigest);
        Md4FeedLong(context.outer, context.lastChunkDigest.data(), 16);
        ++context.completedChunks;
        context.bytesInChunk = 0;
        Md4Start(context.chunk);
    }
}

void Ed2kFinish(TEd2kContext& context, TEd2kResult& result) {
    // Taken for an open partial chunk and for empty data, whose result is the MD4 of nothing.
    if (context.bytesInChunk > 0 || context.completedChunks == 0) {
        result.differ = false;
        Md4Finish(context.chunk, context.lastChunkDigest);
        if (context.completedChunks == 0) {
            result.first = context.lastChunkDigest;
        } else {
            Md4FeedLong(context.outer, context.lastChunkDigest.data(), 16);
            Md4Finish(context.outer, result.first);
        }
        result.second = result.first;
    } else {
        result.differ = true;
        // The chunk context is freshly started, so its finish is the digest of the empty chunk.
        TMd4Digest emptyChunk;
        Md4Finish(context.chunk, emptyChunk);
        if (context.completedChunks == 1) {
            result.first = context.lastChunkDigest;
        } else {
            // Finishing a copy keeps the outer state open for the second form. For 19,456,000
            // bytes the first form covers two chunk digests, the second those two and the empty
            // chunk's.
            THashContext copy = context.outer;
            Md4Finish(copy, result.first);
        }
        Md4FeedLong(context.outer, emptyChunk.data(), 16);
        Md4Finish(context.outer, result.second);
    }
    std::memset(static_cast<void*>(&context), 0, sizeof context);
}
