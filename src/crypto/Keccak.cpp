/*
 * Produces SHA-3 and SHAKE output with a sponge: message blocks are XORed into the leading lanes
 * of a 1600-bit state, a permutation mixes the state after each block, and the output is read from
 * the same lanes. KeccakStart picks the variant, KeccakFeed absorbs whole bytes, and
 * KeccakFinishBits adds the last bits, suffix and padding before Squeeze copies the result out.
 * The steps share the caller's context, whose error and squeezing fields block further use until
 * the next start. The SHA3-256 and SHA3-512 functions wrap these steps, and two descriptors adapt
 * them to callbacks without a result.
 */
#include "crypto/Keccak.h"

#include "crypto/BlockHashEngine.h"
#include "crypto/CpuFeatures.h"
#include "crypto/HashRegistry.h"

#include <array>
#include <cstring>

using namespace crypto_detail;

namespace {

struct VariantShape {
    uint16_t rateBits, capacityBits, fixedOutputBits;
};

// Indexed by KeccakVariant, so the rows must keep that enum's order. Rate and capacity add up to
// 1600, and for SHA-3 the capacity is twice the digest length, as in 512 = 2 * 256. The largest
// rate, 1344 bits or 168 bytes, must leave a spare byte in the 192-byte queue for the overflow in
// AppendBits.
constexpr VariantShape kVariants[6] = {
    {1152, 448, 224}, {1088, 512, 256}, {832, 768, 384},
    {576, 1024, 512}, {1344, 256, 0},   {1088, 512, 0},
};

// Round constants from the degree-8 LFSR of the standard.
constexpr std::array<uint64_t, 24> MakeRoundConstants() {
    std::array<uint64_t, 24> rc{};
    uint8_t lfsr = 1;
    for (int round = 0; round < 24; ++round) {
        for (int j = 0; j < 7; ++j) {
            // Seven LFSR bits per round decide the bit positions 2^j - 1: 0, 1, 3, 7, 15, 31 and
            // 63. Round 0 sees a low 1 only at its first step and gives the constant 1; round 1
            // sets bits 1, 7 and 15, which is 0x8082.
            if (lfsr & 1) rc[round] ^= uint64_t{1} << ((1 << j) - 1);
            // The cast drops the bit shifted out of the byte and the XOR folds it back in, so 0x80
            // becomes 0x71.
            lfsr = static_cast<uint8_t>((lfsr & 0x80) ? (lfsr << 1) ^ 0x71 : lfsr << 1);
        }
    }
    return rc;
}

constexpr auto kRoundConstants = MakeRoundConstants();

// One round from the lanes X.. into the lanes Y.., each lane a local variable so that the whole
// state stays in registers. Lanes are named by row (b, g, k, m, s) and column (a, e, i, o, u);
// each group of five is rho-pi's gather for one output row, with its rho rotations.
#define KECCAK_ROUND(X, Y, rc)                                                                     \
    do {                                                                                           \
        uint64_t Ca = X##ba ^ X##ga ^ X##ka ^ X##ma ^ X##sa;                                       \
        uint64_t Ce = X##be ^ X##ge ^ X##ke ^ X##me ^ X##se;                                       \
        uint64_t Ci = X##bi ^ X##gi ^ X##ki ^ X##mi ^ X##si;                                       \
        uint64_t Co = X##bo ^ X##go ^ X##ko ^ X##mo ^ X##so;                                       \
        uint64_t Cu = X##bu ^ X##gu ^ X##ku ^ X##mu ^ X##su;                                       \
        const uint64_t Da = Cu ^ Rotl64(Ce, 1), De = Ca ^ Rotl64(Ci, 1);                           \
        const uint64_t Di = Ce ^ Rotl64(Co, 1), Do = Ci ^ Rotl64(Cu, 1);                           \
        const uint64_t Du = Co ^ Rotl64(Ca, 1);                                                    \
        uint64_t Ba = X##ba ^ Da, Be = Rotl64(X##ge ^ De, 44), Bi = Rotl64(X##ki ^ Di, 43);        \
        uint64_t Bo = Rotl64(X##mo ^ Do, 21), Bu = Rotl64(X##su ^ Du, 14);                         \
        Y##ba = Ba ^ (~Be & Bi) ^ (rc);                                                            \
        Y##be = Be ^ (~Bi & Bo);                                                                   \
        Y##bi = Bi ^ (~Bo & Bu);                                                                   \
        Y##bo = Bo ^ (~Bu & Ba);                                                                   \
        Y##bu = Bu ^ (~Ba & Be);                                                                   \
        Ba = Rotl64(X##bo ^ Do, 28), Be = Rotl64(X##gu ^ Du, 20), Bi = Rotl64(X##ka ^ Da, 3);      \
        Bo = Rotl64(X##me ^ De, 45), Bu = Rotl64(X##si ^ Di, 61);                                  \
        Y##ga = Ba ^ (~Be & Bi);                                                                   \
        Y##ge = Be ^ (~Bi & Bo);                                                                   \
        Y##gi = Bi ^ (~Bo & Bu);                                                                   \
        Y##go = Bo ^ (~Bu & Ba);                                                                   \
        Y##gu = Bu ^ (~Ba & Be);                                                                   \
        Ba = Rotl64(X##be ^ De, 1), Be = Rotl64(X##gi ^ Di, 6), Bi = Rotl64(X##ko ^ Do, 25);       \
        Bo = Rotl64(X##mu ^ Du, 8), Bu = Rotl64(X##sa ^ Da, 18);                                   \
        Y##ka = Ba ^ (~Be & Bi);                                                                   \
        Y##ke = Be ^ (~Bi & Bo);                                                                   \
        Y##ki = Bi ^ (~Bo & Bu);                                                                   \
        Y##ko = Bo ^ (~Bu & Ba);                                                                   \
        Y##ku = Bu ^ (~Ba & Be);                                                                   \
        Ba = Rotl64(X##bu ^ Du, 27), Be = Rotl64(X##ga ^ Da, 36), Bi = Rotl64(X##ke ^ De, 10);     \
        Bo = Rotl64(X##mi ^ Di, 15), Bu = Rotl64(X##so ^ Do, 56);                                  \
        Y##ma = Ba ^ (~Be & Bi);                                                                   \
        Y##me = Be ^ (~Bi & Bo);                                                                   \
        Y##mi = Bi ^ (~Bo & Bu);                                                                   \
        Y##mo = Bo ^ (~Bu & Ba);                                                                   \
        Y##mu = Bu ^ (~Ba & Be);                                                                   \
        Ba = Rotl64(X##bi ^ Di, 62), Be = Rotl64(X##go ^ Do, 55), Bi = Rotl64(X##ku ^ Du, 39);     \
        Bo = Rotl64(X##ma ^ Da, 41), Bu = Rotl64(X##se ^ De, 2);                                   \
        Y##sa = Ba ^ (~Be & Bi);                                                                   \
        Y##se = Be ^ (~Bi & Bo);                                                                   \
        Y##si = Bi ^ (~Bo & Bu);                                                                   \
        Y##so = Bo ^ (~Bu & Ba);                                                                   \
        Y##su = Bu ^ (~Ba & Be);                                                                   \
    } while (0)

// The permutation, compiled twice: for the x86-64 baseline, and with BMI1/BMI2 (ANDN for chi,
// RORX for the rotations) where the processor has them.
[[gnu::always_inline]] inline void PermuteLanes(uint64_t* s) {
    // The lanes lie row by row, s[5 * row + column]. AbsorbBlock and Squeeze count lanes from the
    // start of the same array, so this order decides which lanes form the rate.
    uint64_t Aba = s[0], Abe = s[1], Abi = s[2], Abo = s[3], Abu = s[4];
    uint64_t Aga = s[5], Age = s[6], Agi = s[7], Ago = s[8], Agu = s[9];
    uint64_t Aka = s[10], Ake = s[11], Aki = s[12], Ako = s[13], Aku = s[14];
    uint64_t Ama = s[15], Ame = s[16], Ami = s[17], Amo = s[18], Amu = s[19];
    uint64_t Asa = s[20], Ase = s[21], Asi = s[22], Aso = s[23], Asu = s[24];
    // These need no initial value, because the first round writes all 25 before the second reads
    // them.
    uint64_t Eba, Ebe, Ebi, Ebo, Ebu, Ega, Ege, Egi, Ego, Egu, Eka, Eke, Eki, Eko, Eku;
    uint64_t Ema, Eme, Emi, Emo, Emu, Esa, Ese, Esi, Eso, Esu;
    // Two rounds a turn, so the lanes swap roles without copies.
    for (int round = 0; round < 24; round += 2) {
        KECCAK_ROUND(A, E, kRoundConstants[round]);
        KECCAK_ROUND(E, A, kRoundConstants[round + 1]);
    }
    // The number of rounds is even, so the last one ends in the A lanes; an odd number would leave
    // the result in E.
    s[0] = Aba, s[1] = Abe, s[2] = Abi, s[3] = Abo, s[4] = Abu;
    s[5] = Aga, s[6] = Age, s[7] = Agi, s[8] = Ago, s[9] = Agu;
    s[10] = Aka, s[11] = Ake, s[12] = Aki, s[13] = Ako, s[14] = Aku;
    s[15] = Ama, s[16] = Ame, s[17] = Ami, s[18] = Amo, s[19] = Amu;
    s[20] = Asa, s[21] = Ase, s[22] = Asi, s[23] = Aso, s[24] = Asu;
}

void KeccakF1600Portable(uint64_t* s) {
    PermuteLanes(s);
}

// Forced inlining gives this copy its own instructions, as the body is compiled for the target of
// the function it lands in. With an ordinary call both wrappers would share one baseline body.
__attribute__((target("bmi,bmi2"))) void KeccakF1600Bmi(uint64_t* s) {
    PermuteLanes(s);
}

using PermuteProc = void (*)(uint64_t*);

void KeccakF1600(uint64_t* s) {
    // Chosen on the first call and then kept; the language makes this initialisation thread-safe.
    // Both feature flags are required, because the BMI copy may contain instructions of either set
    // and would fault on a processor without them.
    static const PermuteProc permute =
        GetCpuFeatures().bmi1 && GetCpuFeatures().bmi2 ? KeccakF1600Bmi : KeccakF1600Portable;
    permute(s);
}

#undef KECCAK_ROUND

// XORs input into the rate lanes only; the capacity lanes change through the permutation alone. At
// a rate of 1088 bits, 17 lanes take input and 8 do not. The block must hold rateBits / 8 bytes,
// and a rate that is not a multiple of 64 would lose its tail here, hence the check in
// KeccakStart.
void AbsorbBlock(TKeccakContext& k, const uint8_t* block) {
    size_t lanes = k.rateBits / 64;
    for (size_t i = 0; i < lanes; ++i)
        k.lanes[i] ^= LoadLittle64(block + 8 * i);
    KeccakF1600(k.lanes);
}

void AbsorbQueue(TKeccakContext& k) {
    AbsorbBlock(k, k.queue);
    // Later steps depend on the zeros: AppendBits and the final padding bit are ORed into the
    // queue, and a short last block is absorbed together with the bytes behind its data.
    std::memset(k.queue, 0, sizeof k.queue);
    k.queueBits = 0;
}

// Makes an error stick: feeding and finishing return the stored code before anything else, until
// KeccakStart clears the context.
int32_t Fail(TKeccakContext& k) {
    if (!k.error) k.error = kKeccakBadUse;
    return k.error;
}

// Appends count (at most 8) bits, least significant first, at the queue's bit position.
void AppendBits(TKeccakContext& k, unsigned bits, int count) {
    // Stray higher bits would otherwise be ORed into positions that belong to later bits.
    bits &= (1u << count) - 1;
    size_t at = k.queueBits;
    k.queue[at / 8] |= static_cast<uint8_t>(bits << (at % 8));
    // Three bits at bit position 6 of a byte put two there and the third, bits >> 2, into the next
    // byte.
    if (at % 8 + count > 8) k.queue[at / 8 + 1] |= static_cast<uint8_t>(bits >> (8 - at % 8));
    k.queueBits = static_cast<uint16_t>(k.queueBits + count);
    if (k.queueBits >= k.rateBits) {
        // A block boundary is always a byte boundary, so any overflow sits in the next byte.
        uint8_t carry = k.queue[k.rateBits / 8];
        // Both the carried byte and the count must be taken before AbsorbQueue, which clears the
        // queue and resets queueBits.
        int carried = k.queueBits - k.rateBits;
        k.queue[k.rateBits / 8] = 0;
        AbsorbQueue(k);
        k.queue[0] = carry;
        k.queueBits = static_cast<uint16_t>(carried);
    }
}

// Copies at most one rate of bytes a turn and permutes only when more is wanted, so output ending
// exactly at the rate costs no extra permutation. For 200 bytes of SHAKE128, whose rate is 168,
// the turns copy 168 and 32 bytes and squeezeBits ends as (168 - 32) * 8 = 1088. The last block
// must already have been absorbed and permuted.
int32_t Squeeze(TKeccakContext& k, uint8_t* out, int32_t outputBits) {
    if (outputBits < 0 || outputBits % 8 != 0) return Fail(k);
    size_t left = static_cast<size_t>(outputBits) / 8;
    size_t rateBytes = k.rateBits / 8;
    for (;;) {
        size_t take = left < rateBytes ? left : rateBytes;
        std::memcpy(out, k.lanes, take); // lanes are little-endian in memory
        out += take;
        left -= take;
        k.squeezeBits = static_cast<uint16_t>((rateBytes - take) * 8);
        if (left == 0) break;
        KeccakF1600(k.lanes);
    }
    return kKeccakSuccess;
}

} // namespace

int32_t KeccakStart(THashContext& context, int32_t variant) {
    // Runs before the variant check, so a rejected context holds nothing but the error mark.
    std::memset(context.raw, 0, sizeof context.raw);
    TKeccakContext& k = context.keccak;
    if (variant < 0 || variant > 5) return Fail(k);
    const VariantShape& shape = kVariants[variant];
    if (shape.rateBits + shape.capacityBits != 1600 || shape.rateBits == 0 ||
        shape.rateBits % 64 != 0)
        return Fail(k);
    k.rateBits = shape.rateBits;
    k.capacityBits = shape.capacityBits;
    k.fixedOutputBits = shape.fixedOutputBits;
    return kKeccakSuccess;
}

int32_t KeccakFeed(THashContext& context, const void* data, int32_t length) {
    TKeccakContext& k = context.keccak;
    if (k.error) return k.error;
    // A rateBits of 0 means the context was cleared but not started. These checks come before the
    // return for empty input, so even an empty feed after the finish is an error.
    if (k.rateBits == 0 || k.squeezing || k.queueBits % 8 != 0 || length < 0) return Fail(k);
    if (length == 0 || !data) return kKeccakSuccess;
    auto* in = static_cast<const uint8_t*>(data);
    size_t left = static_cast<size_t>(length);
    size_t rateBytes = k.rateBits / 8;
    while (left > 0) {
        // With nothing queued, full blocks are absorbed straight from the caller's memory. At a
        // rate of 136 bytes, 300 bytes become two direct blocks and 28 queued bytes.
        if (k.queueBits == 0 && left >= rateBytes) {
            AbsorbBlock(k, in);
            in += rateBytes;
            left -= rateBytes;
            continue;
        }
        size_t at = k.queueBits / 8;
        size_t take = rateBytes - at < left ? rateBytes - at : left;
        std::memcpy(k.queue + at, in, take);
        in += take;
        left -= take;
        k.queueBits = static_cast<uint16_t>(k.queueBits + 8 * take);
        // Absorbing a full queue at once keeps queueBits below rateBits between calls, so the
        // finish finds at least one free byte.
        if (k.queueBits == k.rateBits) AbsorbQueue(k);
    }
    return kKeccakSuccess;
}

int32_t KeccakFinishBits(THashContext& context, uint8_t lastBits, int32_t bitCount, void* digest,
                         int32_t outputBits) {
    TKeccakContext& k = context.keccak;
    if (k.error) return k.error;
    if (k.rateBits == 0 || k.squeezing || k.queueBits % 8 != 0) return Fail(k);
    // Nothing has been appended yet, but the error sticks, so the message cannot be finished again
    // with a corrected length.
    if (outputBits < 0 || outputBits % 8 != 0) return Fail(k);
    // A count of 8 adds no bits, just like 0.
    int count = bitCount & 7;
    // The message bits, most significant first in lastBits, go in least significant first.
    unsigned bits = 0;
    // For lastBits 0xC0 and three bits, the sequence 1, 1, 0 becomes 3. The SHA-3 suffix then
    // makes it 3 | (2 << 3) = 19 in five bits.
    for (int i = 0; i < count; ++i)
        bits |= ((lastBits >> (7 - i)) & 1u) << i;
    // Domain suffix: 0 then 1 for SHA-3, four ones for SHAKE.
    if (k.fixedOutputBits != 0) {
        bits |= 2u << count;
        count += 2;
    } else {
        bits |= 15u << count;
        count += 4;
    }
    // AppendBits takes at most 8 bits, while 7 message bits and the SHAKE suffix make 11.
    if (count > 8) {
        AppendBits(k, bits & 0xFF, 8);
        AppendBits(k, bits >> 8, count - 8);
    } else {
        AppendBits(k, bits, count);
    }
    // pad10*1: the first 1 on the last bit of the rate needs a block of its own for the final 1.
    // (When the first 1 fills the rate, AppendBits absorbs that block and the final 1 goes
    // into a fresh one.)
    AppendBits(k, 1, 1);
    // With 135 bytes queued for SHA3-256 and no extra bits, suffix and first 1 make the last byte
    // 0x06, and this turns it into 0x86. With five extra bits the first 1 lands on bit 1087 and
    // fills the block, so this bit goes into the next one.
    k.queue[(k.rateBits - 1) / 8] |= static_cast<uint8_t>(0x80);
    AbsorbQueue(k);
    k.squeezing = 1;
    return Squeeze(k, static_cast<uint8_t*>(digest), outputBits);
}

int32_t KeccakFinish(THashContext& context, void* digest) {
    TKeccakContext& k = context.keccak;
    if (k.error) return k.error;
    // No error is stored here, so the context can still be fed, or ended through KeccakFinishBits
    // with a chosen length. An unstarted or already finished context falls through to that
    // function, which records the bad use.
    if (k.rateBits != 0 && k.fixedOutputBits == 0 && !k.squeezing) return kKeccakNoFixedLength;
    return KeccakFinishBits(context, 0, 0, digest, k.fixedOutputBits);
}

namespace {

constexpr uint32_t kSha3_256Oid[] = {2, 16, 840, 1, 101, 3, 4, 2, 8};
constexpr uint32_t kSha3_512Oid[] = {2, 16, 840, 1, 101, 3, 4, 2, 10};

// The finish is called as the first argument, so it has ended before its code is tested.
void KeepNoWrongDigest(int32_t code, THashDigest& digest) {
    if (code != kKeccakSuccess) digest.fill(0);
}

} // namespace

int32_t Sha3_256Start(THashContext& context) {
    return KeccakStart(context, kKeccakSha3_256);
}

int32_t Sha3_256Feed(THashContext& context, const void* data, uint16_t length) {
    return KeccakFeed(context, data, length);
}

int32_t Sha3_256FeedLong(THashContext& context, const void* data, int32_t length) {
    return KeccakFeed(context, data, length);
}

int32_t Sha3_256FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                           int32_t bitCount) {
    // The 64 bytes fit into the 136-byte rate, so they come from a single copy without another
    // permutation.
    return KeccakFinishBits(context, lastBits, bitCount, digest.data(), 512);
}

// Writes 32 bytes and leaves the rest of digest as it was; on an error it writes nothing.
int32_t Sha3_256FinishDigest(THashContext& context, THashDigest& digest) {
    return KeccakFinish(context, digest.data());
}

int32_t Sha3_256Finish(THashContext& context, TSha3_256Digest& digest) {
    // Zeroed first because the copy below runs whatever the code is: a failed finish hands back 32
    // zero bytes along with its error.
    THashDigest full{};
    int32_t code = KeccakFinish(context, full.data());
    std::memcpy(digest.data(), full.data(), digest.size());
    return code;
}

// The registry's entries have no result code: a failed sponge (a feed after the finish) gives
// an all-zero digest rather than stale bytes that could pass for a result.
constinit const THashDescriptor kSha3_256Descriptor = MakeHashDescriptor(
    kHashIdSha3_256, "SHA3-256", 136, 32, [](THashContext& c) { Sha3_256Start(c); },
    [](THashContext& c, const void* d, int32_t n) { Sha3_256FeedLong(c, d, n); },
    [](THashContext& c, THashDigest& d) { KeepNoWrongDigest(Sha3_256FinishDigest(c, d), d); },
    [](THashContext& c, THashDigest& d, uint8_t b, int32_t n) {
        KeepNoWrongDigest(Sha3_256FinishBits(c, d, b, n), d);
    },
    kSha3_256Oid);

int32_t Sha3_512Start(THashContext& context) {
    return KeccakStart(context, kKeccakSha3_512);
}

int32_t Sha3_512Feed(THashContext& context, const void* data, uint16_t length) {
    return KeccakFeed(context, data, length);
}

int32_t Sha3_512FeedLong(THashContext& context, const void* data, int32_t length) {
    return KeccakFeed(context, data, length);
}

int32_t Sha3_512FinishBits(THashContext& context, THashDigest& digest, uint8_t lastBits,
                           int32_t bitCount) {
    // Here 512 bits is also the variant's fixed length, so both finishes fill the whole buffer.
    return KeccakFinishBits(context, lastBits, bitCount, digest.data(), 512);
}

int32_t Sha3_512FinishDigest(THashContext& context, THashDigest& digest) {
    return KeccakFinish(context, digest.data());
}

int32_t Sha3_512Finish(THashContext& context, TSha3_512Digest& digest) {
    THashDigest full{};
    // On failure full keeps its zeros, and these reach the caller.
    int32_t code = KeccakFinish(context, full.data());
    std::memcpy(digest.data(), full.data(), digest.size());
    return code;
}

// The registry's entries have no result code: a failed sponge (a feed after the finish) gives
// an all-zero digest rather than stale bytes that could pass for a result.
constinit const THashDescriptor kSha3_512Descriptor = MakeHashDescriptor(
    kHashIdSha3_512, "SHA3-512", 72, 64, [](THashContext& c) { Sha3_512Start(c); },
    [](THashContext& c, const void* d, int32_t n) { Sha3_512FeedLong(c, d, n); },
    [](THashContext& c, THashDigest& d) { KeepNoWrongDigest(Sha3_512FinishDigest(c, d), d); },
    [](THashContext& c, THashDigest& d, uint8_t b, int32_t n) {
        KeepNoWrongDigest(Sha3_512FinishBits(c, d, b, n), d);
    },
    kSha3_512Oid);
