/*
 * Builds the start, feed and finish of a block hash around a compression function, with a
 * BlockHashSpec describing the differences between algorithms. Feeding counts the bits, tops up a
 * partly filled buffer, compresses whole blocks directly from the input and buffers the tail.
 * Finishing pads, writes the state in the digest's byte order and wipes the context, so a new
 * start must come before the next message. Between calls the buffer holds less than a whole block,
 * and the padding relies on that for its first byte.
 */
#pragma once

#include "crypto/HashTypes.h"

#include <bit>
#include <cstring>

// The little-endian loads, the Little32 digest copy and the swaps in the big-endian loads depend
// on this; elsewhere they would silently give wrong digests.
static_assert(std::endian::native == std::endian::little,
              "the library assumes a little-endian machine");

// Buffering, bit counting and end-of-message padding shared by the block hashes. Internal to
// the library: each algorithm passes its own multi-block compression function.
namespace crypto_detail {

// Compresses count whole blocks into the context's state.
using TCompressBlocks = void (*)(TBlockHashContext& context, const uint8_t* blocks, size_t count);

// Width and byte order of the message bit count that closes the last block.
enum class LengthField {
    Little64, // MD4, MD5, RIPEMD-160
    Big64,    // SHA-1, SHA-256
    Big128,   // SHA-512
    Big256,   // Whirlpool: upper 128 bits zero
};

constexpr size_t LengthFieldBytes(LengthField field) {
    switch (field) {
    case LengthField::Little64:
    case LengthField::Big64:
        return 8;
    case LengthField::Big128:
        return 16;
    case LengthField::Big256:
        return 32;
    }
    return 8;
}

// Adds bits to the bit count with carry through two words, or all four when wide.
inline void AddToBitCount(TBlockHashContext& c, uint64_t bits, bool wide) {
    // bitCount[0] is the least significant word. A sum below the old value means a carry:
    // 0xFFFFFFFFFFFFFFF8 + 8 gives 0. Without wide, the count simply wraps at 64 bits.
    uint64_t low = (static_cast<uint64_t>(c.bitCount[1]) << 32) | c.bitCount[0];
    uint64_t sum = low + bits;
    c.bitCount[0] = static_cast<uint32_t>(sum);
    c.bitCount[1] = static_cast<uint32_t>(sum >> 32);
    if (wide && sum < low) {
        uint64_t high = ((static_cast<uint64_t>(c.bitCount[3]) << 32) | c.bitCount[2]) + 1;
        c.bitCount[2] = static_cast<uint32_t>(high);
        c.bitCount[3] = static_cast<uint32_t>(high >> 32);
    }
}

inline void FeedBlockHash(TBlockHashContext& c, const void* data, int32_t length,
                          size_t blockLength, bool wideCount, TCompressBlocks compress) {
    if (length <= 0 || !data) return;
    auto* in = static_cast<const uint8_t*>(data);
    size_t left = static_cast<size_t>(length);
    // The whole length is counted once, up front, because the function may return early below.
    // Widening before the multiplication keeps the bit count from overflowing.
    AddToBitCount(c, static_cast<uint64_t>(left) * 8, wideCount);
    // With 64-byte blocks, 60 bytes buffered and 200 fed, 4 bytes complete the buffer, 192 go
    // through as three blocks and 4 are buffered.
    if (c.bufferCount > 0) {
        size_t room = blockLength - static_cast<size_t>(c.bufferCount);
        size_t take = left < room ? left : room;
        std::memcpy(c.buffer + c.bufferCount, in, take);
        c.bufferCount += static_cast<int32_t>(take);
        in += take;
        left -= take;
        if (static_cast<size_t>(c.bufferCount) < blockLength) return;
        compress(c, c.buffer, 1);
        c.bufferCount = 0;
    }
    size_t blocks = left / blockLength;
    // A final whole block is compressed at once, since the padding always produces a block of its
    // own.
    if (blocks > 0) {
        compress(c, in, blocks);
        in += blocks * blockLength;
        left -= blocks * blockLength;
    }
    if (left > 0) {
        std::memcpy(c.buffer, in, left);
        c.bufferCount = static_cast<int32_t>(left);
    }
}

// Appends the end-of-message bit (after bitCount bits of lastBits when 1 to 7), the padding and
// the length field, and compresses the last block or two. The caller writes out the state.
inline void PadBlockHash(TBlockHashContext& c, uint8_t lastBits, int32_t bitCount,
                         size_t blockLength, bool wideCount, LengthField field,
                         TCompressBlocks compress) {
    size_t pos = static_cast<size_t>(c.bufferCount);
    if (bitCount >= 1 && bitCount <= 7) {
        // The extra bits are the top ones of lastBits, and the end bit follows them. For bitCount
        // 3 the mask is 0xE0 and the end bit 0x10, so 0xBF becomes 0xB0.
        uint8_t mask = static_cast<uint8_t>(0xFF00u >> bitCount);
        c.buffer[pos++] = static_cast<uint8_t>((lastBits & mask) | (0x80u >> bitCount));
        AddToBitCount(c, static_cast<uint64_t>(bitCount), wideCount);
    } else {
        c.buffer[pos++] = 0x80;
    }
    size_t fieldBytes = LengthFieldBytes(field);
    // The length field must fit behind the end bit. With 64-byte blocks and an 8-byte field, 55
    // buffered bytes still fit in one block, while 56 need a second.
    if (pos > blockLength - fieldBytes) {
        std::memset(c.buffer + pos, 0, blockLength - pos);
        compress(c, c.buffer, 1);
        pos = 0;
    }
    // This also zeroes the length field, which supplies the upper half of Big256, as only four
    // words are written below.
    std::memset(c.buffer + pos, 0, blockLength - pos);
    uint8_t* end = c.buffer + blockLength;
    if (field == LengthField::Little64) {
        for (int i = 0; i < 8; ++i)
            end[-8 + i] = static_cast<uint8_t>(c.bitCount[i / 4] >> (8 * (i % 4)));
    } else {
        size_t words = field == LengthField::Big64 ? 2 : 4;
        for (size_t w = 0; w < words; ++w) {
            uint32_t v = c.bitCount[w];
            // Word 0 goes last, so the count reads as one big-endian number: 24 bits end in the
            // byte 0x18.
            uint8_t* at = end - 4 * (w + 1);
            at[0] = static_cast<uint8_t>(v >> 24);
            at[1] = static_cast<uint8_t>(v >> 16);
            at[2] = static_cast<uint8_t>(v >> 8);
            at[3] = static_cast<uint8_t>(v);
        }
    }
    compress(c, c.buffer, 1);
}

inline void StoreBig32(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v >> 24);
    out[1] = static_cast<uint8_t>(v >> 16);
    out[2] = static_cast<uint8_t>(v >> 8);
    out[3] = static_cast<uint8_t>(v);
}

inline void StoreBig64(uint8_t* out, uint64_t v) {
    StoreBig32(out, static_cast<uint32_t>(v >> 32));
    StoreBig32(out + 4, static_cast<uint32_t>(v));
}

// Copying instead of casting the pointer allows unaligned input.
inline uint32_t LoadBig32(const uint8_t* in) {
    uint32_t v;
    std::memcpy(&v, in, 4);
    return __builtin_bswap32(v);
}

inline uint64_t LoadBig64(const uint8_t* in) {
    uint64_t v;
    std::memcpy(&v, in, 8);
    return __builtin_bswap64(v);
}

inline uint32_t LoadLittle32(const uint8_t* in) {
    uint32_t v;
    std::memcpy(&v, in, 4);
    return v;
}

inline uint64_t LoadLittle64(const uint8_t* in) {
    uint64_t v;
    std::memcpy(&v, in, 8);
    return v;
}

// n must be 1 to 31, because a shift by the full word width is undefined. The 64-bit versions need
// 1 to 63.
inline uint32_t Rotl32(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}
inline uint32_t Rotr32(uint32_t v, int n) {
    return (v >> n) | (v << (32 - n));
}
inline uint64_t Rotl64(uint64_t v, int n) {
    return (v << n) | (v >> (64 - n));
}
inline uint64_t Rotr64(uint64_t v, int n) {
    return (v >> n) | (v << (64 - n));
}

enum class DigestOrder {
    Little32, // MD4, MD5, RIPEMD-160
    Big32,    // SHA-1, SHA-256
    Big64,    // SHA-512, Whirlpool
};

// What tells one block hash from another for the shared operations.
struct BlockHashSpec {
    size_t blockLength;
    bool wideCount; // 128-bit bit count
    LengthField lengthField;
    DigestOrder digestOrder;
    // May be shorter than the state, which truncates it. The big-endian orders need a multiple of
    // their word size, since the store loops drop a remainder.
    size_t digestLength;
    const void* initialState; // nullptr: all zero
    size_t initialStateBytes;
    // Called on each feed and finish, so the choice of kernel can wait until run time.
    TCompressBlocks (*kernel)(); // the compression function for this processor
};

inline void StartBlockHash(THashContext& context, const BlockHashSpec& spec) {
    // Must precede the copy: it resets the counts and provides the zero state when initialState is
    // null.
    std::memset(context.raw, 0, sizeof context.raw);
    if (spec.initialState)
        std::memcpy(context.block.state.bytes, spec.initialState, spec.initialStateBytes);
}

inline void FeedBlockHash(THashContext& context, const BlockHashSpec& spec, const void* data,
                          int32_t length) {
    FeedBlockHash(context.block, data, length, spec.blockLength, spec.wideCount, spec.kernel());
}

// Bytes of digest past the spec's digestLength are not written.
inline void FinishBlockHash(THashContext& context, const BlockHashSpec& spec, THashDigest& digest,
                            uint8_t lastBits, int32_t bitCount) {
    TBlockHashContext& c = context.block;
    PadBlockHash(c, lastBits, bitCount, spec.blockLength, spec.wideCount, spec.lengthField,
                 spec.kernel());
    uint8_t* out = digest.data();
    switch (spec.digestOrder) {
    case DigestOrder::Little32:
        std::memcpy(out, c.state.bytes, spec.digestLength);
        break;
    case DigestOrder::Big32:
        for (size_t i = 0; i < spec.digestLength / 4; ++i)
            StoreBig32(out + 4 * i, c.state.w32[i]);
        break;
    case DigestOrder::Big64:
        for (size_t i = 0; i < spec.digestLength / 8; ++i)
            StoreBig64(out + 8 * i, c.state.w64[i]);
        break;
    }
    // c refers into context, so the wipe has to wait until the digest is written.
    std::memset(context.raw, 0, sizeof context.raw);
}

// The typed finish: digest-length bytes into a buffer of exactly that size.
template <size_t N>
inline void FinishBlockHashTyped(THashContext& context, const BlockHashSpec& spec,
                                 std::array<uint8_t, N>& digest) {
    // Only digestLength bytes of full are filled, so N must not be larger.
    THashDigest full;
    FinishBlockHash(context, spec, full, 0, 0);
    std::memcpy(digest.data(), full.data(), N);
}

// A descriptor record for the registry.
template <size_t OidCount>
constexpr THashDescriptor
MakeHashDescriptor(uint32_t id, const char* name, uint16_t blockLength, uint16_t digestLength,
                   THashStartProc start, THashFeedProc feed, THashFinishProc finish,
                   THashFinishBitsProc finishBits, const uint32_t (&oid)[OidCount]) {
    THashDescriptor d{};
    d.signature = kHashDescriptorSignature;
    d.size = kHashDescriptorSize;
    d.version = kHashDescriptorVersion;
    d.blockLength = blockLength;
    d.digestLength = digestLength;
    d.start = start;
    d.finish = finish;
    d.feed = feed;
    d.algorithmId = id;
    // Longer names are cut, and the terminating zero comes from the initialisation of d.
    for (size_t i = 0; i < sizeof d.name - 1 && name[i]; ++i)
        d.name[i] = name[i];
    // Refers to the caller's array without copying it, so the array must outlive the descriptor.
    d.oid = oid;
    d.oidCount = static_cast<uint16_t>(OidCount);
    d.finishBits = finishBits;
    return d;
}

} // namespace crypto_detail
