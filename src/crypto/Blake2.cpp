/*
 * Computes BLAKE2s and BLAKE2b from one set of templates, with the types Small and Large supplying
 * word size, block size, rounds and rotations. A hash runs Start, then Feed as often as needed,
 * then Finish, on a context that carries the chaining value h, the byte counter and a buffer of
 * pending input. Feed compresses a block only once it knows that more input follows, so Finish has
 * a block left to compress with the last-block flag. The exported functions choose the variant and
 * the matching member of the context.
 */
#include "crypto/Blake2.h"

#include "crypto/BlockHashEngine.h"

#include <cstring>

using namespace crypto_detail;

namespace {

// Row r is the order in which round r takes the sixteen message words. Rows 10 and 11 repeat rows
// 0 and 1, so the twelve rounds of Large can index the table without a modulo.
constexpr uint8_t kSigma[12][16] = {
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
    {11, 8, 12, 0, 5, 2, 15, 13, 10, 14, 3, 6, 7, 1, 9, 4},
    {7, 9, 3, 1, 13, 12, 11, 14, 2, 6, 5, 10, 4, 0, 15, 8},
    {9, 0, 5, 7, 2, 4, 10, 15, 14, 1, 11, 12, 6, 8, 3, 13},
    {2, 12, 6, 10, 0, 11, 8, 3, 4, 13, 7, 5, 15, 14, 1, 9},
    {12, 5, 1, 15, 14, 13, 4, 10, 0, 7, 6, 3, 9, 2, 8, 11},
    {13, 11, 7, 14, 12, 1, 3, 9, 5, 0, 15, 4, 8, 6, 2, 10},
    {6, 15, 14, 9, 11, 3, 0, 8, 12, 2, 13, 7, 1, 4, 10, 5},
    {10, 2, 8, 4, 7, 6, 1, 5, 15, 11, 9, 14, 3, 12, 13, 0},
    {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15},
    {14, 10, 4, 8, 9, 15, 13, 6, 1, 12, 0, 2, 11, 7, 5, 3},
};

// Each word is the upper half of the kIv64 word at the same index.
constexpr uint32_t kIv32[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                               0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
constexpr uint64_t kIv64[8] = {0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                               0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                               0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL};

// The word-size differences of the two variants.
struct Small {
    using Word = uint32_t;
    static constexpr int kRounds = 10;
    static constexpr size_t kBlock = 64;
    static constexpr int kR1 = 16, kR2 = 12, kR3 = 8, kR4 = 7;
    static const Word* Iv() { return kIv32; }
    static Word Load(const uint8_t* p) { return LoadLittle32(p); }
    static Word Rotr(Word v, int n) { return Rotr32(v, n); }
};

struct Large {
    using Word = uint64_t;
    static constexpr int kRounds = 12;
    static constexpr size_t kBlock = 128;
    static constexpr int kR1 = 32, kR2 = 24, kR3 = 16, kR4 = 63;
    static const Word* Iv() { return kIv64; }
    static Word Load(const uint8_t* p) { return LoadLittle64(p); }
    static Word Rotr(Word v, int n) { return Rotr64(v, n); }
};

// Stirs two message words into four words of the working vector, in place. The additions rely on
// unsigned wrap-around at the word size.
template <typename V>
__attribute__((always_inline)) inline void Mix(typename V::Word& a, typename V::Word& b,
                                               typename V::Word& c, typename V::Word& d,
                                               typename V::Word x, typename V::Word y) {
    a = a + b + x;
    d = V::Rotr(d ^ a, V::kR1);
    c = c + d;
    b = V::Rotr(b ^ c, V::kR2);
    a = a + b + y;
    d = V::Rotr(d ^ a, V::kR3);
    c = c + d;
    b = V::Rotr(b ^ c, V::kR4);
}

// The working vector lives in sixteen named variables: the compiler keeps more of them in
// registers than it does with an array.
template <typename V>
void Compress(typename V::Word* h, const uint8_t* block, typename V::Word counterLow,
              typename V::Word counterHigh, bool last) {
    using Word = typename V::Word;
    // The loads copy bytes, so block may be unaligned, as it can be when Feed compresses straight
    // from the caller's data.
    Word m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = V::Load(block + sizeof(Word) * i);
    const Word* iv = V::Iv();
    Word v0 = h[0], v1 = h[1], v2 = h[2], v3 = h[3], v4 = h[4], v5 = h[5], v6 = h[6], v7 = h[7];
    Word v8 = iv[0], v9 = iv[1], v10 = iv[2], v11 = iv[3];
    // The counter and the last-block flag enter here, so equal blocks at different offsets, or in
    // last place, are compressed differently.
    Word v12 = iv[4] ^ counterLow, v13 = iv[5] ^ counterHigh;
    Word v14 = last ? ~iv[6] : iv[6], v15 = iv[7];
#pragma GCC unroll 12
    for (int r = 0; r < V::kRounds; ++r) {
        const uint8_t* s = kSigma[r];
        Mix<V>(v0, v4, v8, v12, m[s[0]], m[s[1]]);
        Mix<V>(v1, v5, v9, v13, m[s[2]], m[s[3]]);
        Mix<V>(v2, v6, v10, v14, m[s[4]], m[s[5]]);
        Mix<V>(v3, v7, v11, v15, m[s[6]], m[s[7]]);
        // The first four calls mixed columns; these four mix diagonals, so that words of different
        // columns affect each other.
        Mix<V>(v0, v5, v10, v15, m[s[8]], m[s[9]]);
        Mix<V>(v1, v6, v11, v12, m[s[10]], m[s[11]]);
        Mix<V>(v2, v7, v8, v13, m[s[12]], m[s[13]]);
        Mix<V>(v3, v4, v9, v14, m[s[14]], m[s[15]]);
    }
    h[0] ^= v0 ^ v8;
    h[1] ^= v1 ^ v9;
    h[2] ^= v2 ^ v10;
    h[3] ^= v3 ^ v11;
    h[4] ^= v4 ^ v12;
    h[5] ^= v5 ^ v13;
    h[6] ^= v6 ^ v14;
    h[7] ^= v7 ^ v15;
}

// The counter of BLAKE2s is two 32-bit words with carry; that of BLAKE2b a 64-bit low word.
void AddToCounter(TBlake2sContext& c, uint32_t bytes) {
    c.counter[0] += bytes;
    // A wrapped sum is smaller than what was added: 0xFFFFFFC0 + 64 gives 0, which is below 64, so
    // the high word goes up by one.
    if (c.counter[0] < bytes) ++c.counter[1];
}
void AddToCounter(TBlake2bContext& c, uint64_t bytes) {
    c.counter[0] += bytes;
}

template <typename V, typename Context>
int32_t Start(Context& c, const void* key, uint16_t keyLength, uint16_t digestLength) {
    constexpr size_t maxLength = V::kBlock / 2;
    // Bad lengths are refused before the context is touched.
    if (digestLength == 0 || digestLength > maxLength || keyLength > maxLength) return -1;
    for (int i = 0; i < 8; ++i)
        c.h[i] = V::Iv()[i];
    // Both lengths become part of the starting state, so a shorter digest is not a prefix of a
    // longer one. A 32-byte digest with a 16-byte key gives 0x01011020.
    c.h[0] ^= 0x01010000u ^ (static_cast<uint32_t>(keyLength) << 8) ^ digestLength;
    c.counter[0] = c.counter[1] = 0;
    c.bufferCount = 0;
    c.digestLength = digestLength;
    std::memset(c.buffer, 0, sizeof c.buffer);
    if (keyLength > 0 && key) {
        std::memcpy(c.buffer, key, keyLength);
        // The block waits in the buffer uncompressed: the first fed byte pushes it out, or Finish
        // takes it as the last block if no message comes.
        c.bufferCount = static_cast<int32_t>(V::kBlock); // a padded key is one whole block
    }
    return 0;
}

template <typename V, typename Context> void Feed(Context& c, const void* data, int32_t length) {
    if (length <= 0 || !data) return;
    auto* in = static_cast<const uint8_t*>(data);
    size_t left = static_cast<size_t>(length);
    size_t room = V::kBlock - static_cast<size_t>(c.bufferCount);
    // The last block is always kept back for the compression with the last-block flag.
    if (left > room) {
        std::memcpy(c.buffer + c.bufferCount, in, room);
        in += room;
        left -= room;
        // The counter must already include the block being compressed, so it is raised first.
        AddToCounter(c, V::kBlock);
        Compress<V>(c.h, c.buffer, c.counter[0], c.counter[1], false);
        c.bufferCount = 0;
        // Strictly greater, so that a final whole block stays behind. With Small, an empty buffer
        // and 128 bytes, the first 64 go through the buffer and the other 64 are kept.
        while (left > V::kBlock) {
            AddToCounter(c, V::kBlock);
            Compress<V>(c.h, in, c.counter[0], c.counter[1], false);
            in += V::kBlock;
            left -= V::kBlock;
        }
    }
    std::memcpy(c.buffer + c.bufferCount, in, left);
    c.bufferCount += static_cast<int32_t>(left);
}

template <typename V, typename Context, typename Digest> void Finish(Context& c, Digest& digest) {
    // Counts the buffered bytes without the zero padding added next. Repeating the finish would
    // not give the same digest, because h has then absorbed the last block.
    AddToCounter(c, static_cast<typename V::Word>(c.bufferCount));
    // Clears what earlier input left behind the pending bytes. An empty unkeyed message becomes
    // one zero block with counter 0.
    std::memset(c.buffer + c.bufferCount, 0, V::kBlock - static_cast<size_t>(c.bufferCount));
    Compress<V>(c.h, c.buffer, c.counter[0], c.counter[1], true);
    digest.fill(0);
    // The chaining value is little-endian in memory on this machine.
    std::memcpy(digest.data(), c.h, static_cast<size_t>(c.digestLength));
}

} // namespace

int32_t Blake2sStart(THashContext& context, const void* key, uint16_t keyLength,
                     uint16_t digestLength) {
    return Start<Small>(context.blake2s, key, keyLength, digestLength);
}

void Blake2sFeed(THashContext& context, const void* data, int32_t length) {
    Feed<Small>(context.blake2s, data, length);
}

void Blake2sFinish(THashContext& context, TBlake2sDigest& digest) {
    Finish<Small>(context.blake2s, digest);
}

int32_t Blake2bStart(THashContext& context, const void* key, uint16_t keyLength,
                     uint16_t digestLength) {
    return Start<Large>(context.blake2b, key, keyLength, digestLength);
}

void Blake2bFeed(THashContext& context, const void* data, int32_t length) {
    Feed<Large>(context.blake2b, data, length);
}

// The copy into digest cannot exceed its 64 bytes, because Start refuses a larger digest length.
void Blake2bFinish(THashContext& context, TBlake2bDigest& digest) {
    Finish<Large>(context.blake2b, digest);
}
