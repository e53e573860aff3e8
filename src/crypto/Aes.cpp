/*
 * Encrypts single blocks with AES, and encrypts or decrypts data in counter mode on top of that.
 * AesCtrStart expands the key into the context and adds the first counter with its key stream
 * block; it must succeed before AesCtrCrypt works on that context. Runs of blocks go to a kernel
 * picked once for the processor, while single blocks and the portable kernel go through
 * AesEncryptBlock and the tables built here.
 */
#include "crypto/Aes.h"

#include "crypto/CipherKernels.h"
#include "crypto/CounterMode.h"
#include "crypto/CpuFeatures.h"

#include <array>
#include <cstring>

namespace {

constexpr uint8_t kSBox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};

// Ten are enough: a 128-bit key expands to 44 words, so i / keyWords reaches 43 / 4 = 10 at most,
// and longer keys need fewer.
constexpr uint8_t kRoundConstants[10] = {0x01, 0x02, 0x04, 0x08, 0x10,
                                         0x20, 0x40, 0x80, 0x1b, 0x36};

// A turn by 0 is handled apart because shifting a 32-bit value by 32 is undefined; MakeRoundTables
// asks for it with its first table.
constexpr uint32_t RotateRight(uint32_t x, int n) {
    return n == 0 ? x : (x >> n) | (x << (32 - n));
}

// Doubles a byte in the AES field: a bit lost at the top is folded back in as 0x1b, so 0x40 gives
// 0x80 and 0x80 gives 0x1b.
constexpr uint8_t Times2(uint8_t x) {
    return static_cast<uint8_t>((x << 1) ^ ((x & 0x80) ? 0x1b : 0));
}

// The four round tables: SubBytes and MixColumns of one byte, one table per byte position.
using RoundTables = std::array<std::array<uint32_t, 256>, 4>;

// For x = 0, s is 0x63, s2 is 0xc6 and s3 is 0xa5, so the word is 0xc66363a5. Table 1 holds it
// turned right by one byte, 0xa5c66363, to suit a byte one row further down.
constexpr RoundTables MakeRoundTables() {
    RoundTables tables{};
    for (int x = 0; x < 256; ++x) {
        uint8_t s = kSBox[x];
        uint8_t s2 = Times2(s);
        uint8_t s3 = static_cast<uint8_t>(s2 ^ s);
        uint32_t word = (uint32_t(s2) << 24) | (uint32_t(s) << 16) | (uint32_t(s) << 8) | s3;
        for (int t = 0; t < 4; ++t)
            tables[t][x] = RotateRight(word, 8 * t);
    }
    return tables;
}

constexpr RoundTables kTables = MakeRoundTables();

uint32_t LoadBigEndian(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}

void StoreBigEndian(uint8_t* p, uint32_t x) {
    p[0] = static_cast<uint8_t>(x >> 24);
    p[1] = static_cast<uint8_t>(x >> 16);
    p[2] = static_cast<uint8_t>(x >> 8);
    p[3] = static_cast<uint8_t>(x);
}

uint32_t SubWord(uint32_t x) {
    return (uint32_t(kSBox[x >> 24]) << 24) | (uint32_t(kSBox[(x >> 16) & 255]) << 16) |
           (uint32_t(kSBox[(x >> 8) & 255]) << 8) | kSBox[x & 255];
}

// One column of an inner round. Taking b, c and d from the following columns does the work of
// ShiftRows, and the last XOR adds the round key.
uint32_t InnerColumn(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t roundKey) {
    return kTables[0][a >> 24] ^ kTables[1][(b >> 16) & 255] ^ kTables[2][(c >> 8) & 255] ^
           kTables[3][d & 255] ^ roundKey;
}

// The final AES round has no MixColumns, so its bytes come straight from kSBox instead of the
// round tables.
uint32_t LastColumn(uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t roundKey) {
    return ((uint32_t(kSBox[a >> 24]) << 24) | (uint32_t(kSBox[(b >> 16) & 255]) << 16) |
            (uint32_t(kSBox[(c >> 8) & 255]) << 8) | kSBox[d & 255]) ^
           roundKey;
}

} // namespace

// Both checks come before the first write, so a refused key leaves context as it was. Keys of 4, 6
// or 8 words give 10, 12 or 14 rounds, with one more round key than rounds: 4 * 15 = 60 words for
// 256 bits.
int32_t AesExpandKey(const void* key, uint16_t keyBits, TAesContext& context) {
    if (keyBits != 128 && keyBits != 192 && keyBits != 256) return kCipherBadKeySize;
    if (!key) return kCipherNoData;
    const int keyWords = keyBits / 32;
    context.keyBits = keyBits;
    context.rounds = static_cast<uint16_t>(keyWords + 6);
    context.bufferIndex = 0;
    uint32_t* w = context.roundKeys;
    const auto* bytes = static_cast<const uint8_t*>(key);
    for (int i = 0; i < keyWords; ++i)
        w[i] = LoadBigEndian(bytes + 4 * i);
    const int totalWords = 4 * (context.rounds + 1);
    for (int i = keyWords; i < totalWords; ++i) {
        uint32_t temp = w[i - 1];
        // The first word of each group of keyWords is rotated by a byte, substituted and mixed
        // with a round constant. A 256-bit key also has the fifth word of each group of eight
        // substituted.
        if (i % keyWords == 0) {
            temp = SubWord((temp << 8) | (temp >> 24)) ^
                   (uint32_t(kRoundConstants[i / keyWords - 1]) << 24);
        } else if (keyWords > 6 && i % keyWords == 4) {
            temp = SubWord(temp);
        }
        w[i] = w[i - keyWords] ^ temp;
    }
    return kCipherOk;
}

// The whole of in is loaded before out is written, so both may be the same buffer. The context
// must already hold an expanded key.
void AesEncryptBlock(const TAesContext& context, const uint8_t in[16], uint8_t out[16]) {
    const uint32_t* rk = context.roundKeys;
    uint32_t s0 = LoadBigEndian(in) ^ rk[0];
    uint32_t s1 = LoadBigEndian(in + 4) ^ rk[1];
    uint32_t s2 = LoadBigEndian(in + 8) ^ rk[2];
    uint32_t s3 = LoadBigEndian(in + 12) ^ rk[3];
    for (int round = 1; round < context.rounds; ++round) {
        rk += 4;
        // Each new column needs bytes of all four old ones, so the results wait in t0 to t3 until
        // the round is complete.
        uint32_t t0 = InnerColumn(s0, s1, s2, s3, rk[0]);
        uint32_t t1 = InnerColumn(s1, s2, s3, s0, rk[1]);
        uint32_t t2 = InnerColumn(s2, s3, s0, s1, rk[2]);
        uint32_t t3 = InnerColumn(s3, s0, s1, s2, rk[3]);
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    rk += 4;
    StoreBigEndian(out, LastColumn(s0, s1, s2, s3, rk[0]));
    StoreBigEndian(out + 4, LastColumn(s1, s2, s3, s0, rk[1]));
    StoreBigEndian(out + 8, LastColumn(s2, s3, s0, s1, rk[2]));
    StoreBigEndian(out + 12, LastColumn(s3, s0, s1, s2, rk[3]));
}

// The iv is the first counter block, and blockB gets its key stream at once. A null iv is noticed
// only after the key has been expanded, and blockA and blockB then stay as they were.
int32_t AesCtrStart(const void* key, uint16_t keyBits, const uint8_t iv[16], TAesContext& context) {
    int32_t code = AesExpandKey(key, keyBits, context);
    if (code != kCipherOk) return code;
    if (!iv) return kCipherNoData;
    std::memcpy(context.blockA, iv, 16);
    AesEncryptBlock(context, context.blockA, context.blockB);
    context.bufferIndex = 0;
    return kCipherOk;
}

namespace crypto_detail {

void AesCounterBlocksPortable(const TAesContext& context, const uint8_t counter[16], uint8_t* out,
                              size_t count) {
    uint8_t block[16];
    // Counting on a copy leaves the caller's counter alone. Each block is encrypted before the
    // increment, so the first 16 bytes of out belong to counter itself.
    std::memcpy(block, counter, 16);
    for (size_t i = 0; i < count; ++i, out += 16) {
        AesEncryptBlock(context, block, out);
        IncrementCounterBlock(block);
    }
}

} // namespace crypto_detail

namespace {

crypto_detail::TAesCounterBlocks AesKernel() {
    using namespace crypto_detail;
    // A static local is initialised once even when threads race to it, so later calls skip the
    // choice. The AES-NI kernel is taken only where the processor has SSSE3 too.
    static const TAesCounterBlocks kernel = [] {
        const CpuFeatures& cpu = GetCpuFeatures();
        return cpu.aesni && cpu.ssse3 ? AesCounterBlocksAesNi : AesCounterBlocksPortable;
    }();
    return kernel;
}

} // namespace

int32_t AesCtrCrypt(const void* src, void* dst, int32_t length, TAesContext& context) {
    const crypto_detail::TAesCounterBlocks kernel = AesKernel();
    // Counter mode XORs data with the key stream, so the same call encrypts and decrypts. Both
    // callbacks must yield the same stream for the same counter: the first makes one block, the
    // second a run of count blocks.
    return CounterModeCryptMany(
        src, dst, length, context.blockA, context.blockB, context.bufferIndex,
        [&context](const uint8_t* counter, uint8_t* keyStream) {
            AesEncryptBlock(context, counter, keyStream);
        },
        [&context, kernel](const uint8_t* first, uint8_t* out, size_t count) {
            kernel(context, first, out, count);
        });
}
