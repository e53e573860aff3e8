/*
 * Gathers clock, memory, process and system random data and condenses it by hashing into random
 * blocks and keyfile bytes. MakeRandomBlock hashes one set of readings with SHA-512, while the Add
 * functions feed a Whirlpool pool that the caller owns and has started. MakeKeyfileBytes joins
 * both paths: it hashes fresh readings, a random block, three pools and a seed file, then XORs the
 * digests into the caller's buffer and enciphers it. The timer and memory digests enter all these
 * paths as 64-byte inputs.
 */
#include "crypto/RandomPool.h"

#include "crypto/Aes.h"
#include "crypto/CipherCodes.h"
#include "crypto/Sha512.h"
#include "crypto/TimestampCounter.h"
#include "crypto/Twofish.h"
#include "crypto/Whirlpool.h"
#include "platform/Environment.h"
#include "platform/FileBlocks.h"
#include "platform/FileSystem.h"
#include "platform/MachineReadings.h"
#include "platform/SecureRandom.h"

#include <random>

namespace {

using FeedProc = void (*)(THashContext&, const void*, int32_t);

// Integers are fed in their little-endian form of the stated width.
template <typename Integer> void FeedInteger(FeedProc feed, THashContext& context, Integer value) {
    uint8_t bytes[sizeof(Integer)];
    // Shifting gives the same bytes whatever the byte order of the machine. A negative value is
    // sign-extended by the cast and keeps its two's complement form: an int32_t of -2 is fed as FE
    // FF FF FF.
    for (size_t i = 0; i < sizeof(Integer); ++i)
        bytes[i] = static_cast<uint8_t>(static_cast<uint64_t>(value) >> (8 * i));
    feed(context, bytes, sizeof bytes);
}

void FeedText(FeedProc feed, THashContext& context, const std::string& text) {
    // Fed whole, whatever its length.
    for (size_t offset = 0; offset < text.size(); offset += 0x40000000) {
        // The feed takes an int32_t length, so a piece is at most 1 GiB. The cuts do not change
        // the digest, since the hash sees one continuous stream; an empty text feeds nothing.
        const size_t count = std::min<size_t>(0x40000000, text.size() - offset);
        feed(context, text.data() + offset, static_cast<int32_t>(count));
    }
}

// Both fresh digests, timer first, in the order the callers name.
void FeedTimerDigest(FeedProc feed, THashContext& context) {
    THashDigest digest;
    HashTimerEntropy(digest);
    feed(context, digest.data(), 64);
}

void FeedMemoryDigest(FeedProc feed, THashContext& context) {
    THashDigest digest;
    HashMemoryEntropy(digest);
    feed(context, digest.data(), 64);
}

// The system's secure generator, mixed in besides the machine readings.
void FeedSecureBytes(FeedProc feed, THashContext& context) {
    uint8_t bytes[64] = {};
    platform::FillSecureRandom(bytes, sizeof bytes);
    feed(context, bytes, sizeof bytes);
    WipeBytes(bytes, sizeof bytes);
}

// The general pseudo-random generator, seeded from the millisecond tick count. Its one use is a
// last mixing step, so it lives only for the call.
std::mt19937 SeededGenerator() {
    return std::mt19937(platform::TickCountMilliseconds());
}

// A number from 0 to 255 from the top bits of the next 32-bit output.
uint8_t NextByte(std::mt19937& generator) {
    // The product needs 64 bits, or its top would be lost. An output of 0x80000000 gives 128, and
    // the largest output gives 255.
    return static_cast<uint8_t>((static_cast<uint64_t>(generator()) * 256) >> 32);
}

// Changes as many bytes as a THashDigest holds, so target must have that much room.
void XorInto(uint8_t* target, const THashDigest& digest) {
    for (size_t i = 0; i < digest.size(); ++i)
        target[i] ^= digest[i];
}

} // namespace

bool HashTimerEntropy(THashDigest& digest) {
    THashContext context;
    Sha512Start(context);
    // The tick count is fed as the seed of a general generator would be; no shared generator is
    // reseeded from it, since random tokens take their bytes from the system's secure generator.
    FeedInteger<uint32_t>(Sha512FeedLong, context, platform::TickCountMilliseconds());
    // Set to 0 so that a defined value is fed even if the read leaves it alone.
    uint64_t counter = 0;
    ReadTimestampCounter(counter);
    FeedInteger<uint64_t>(Sha512FeedLong, context, counter);
    const platform::LocalDayAndTime now = platform::ReadLocalDayAndTime();
    FeedInteger<int32_t>(Sha512FeedLong, context, now.dayNumber);
    FeedInteger<int32_t>(Sha512FeedLong, context, now.millisecondsSinceMidnight);
    FeedInteger<uint64_t>(Sha512FeedLong, context, platform::PerformanceCounterFrequency());
    FeedInteger<uint64_t>(Sha512FeedLong, context, platform::PerformanceCounter());
    // Only the low 32 bits are fed, so this reading wraps after about 49.7 days of running.
    FeedInteger<uint32_t>(Sha512FeedLong, context,
                          static_cast<uint32_t>(platform::MillisecondsSinceBoot()));
    Sha512FinishDigest(context, digest);
    return true;
}

bool HashMemoryEntropy(THashDigest& digest) {
    // One snapshot supplies all the fields, so they belong to the same moment. The order of the
    // feeds is part of the result: another order gives another digest.
    const platform::MemoryStatus status = platform::ReadMemoryStatus();
    THashContext context;
    Sha512Start(context);
    FeedInteger<uint32_t>(Sha512FeedLong, context, status.recordLength);
    FeedInteger<uint32_t>(Sha512FeedLong, context, status.memoryLoad);
    for (uint64_t value : {status.totalPhysical, status.availablePhysical, status.totalPageFile,
                           status.availablePageFile, status.totalVirtual, status.availableVirtual})
        FeedInteger<uint64_t>(Sha512FeedLong, context, value);
    Sha512FinishDigest(context, digest);
    return true;
}

std::string ProcessDescriptionText() {
    std::string text = platform::CurrentFolder();
    const std::vector<std::string> strings = platform::EnvironmentStrings();
    for (const std::string& entry : strings)
        text += entry;
    // With folder /tmp and the strings A=1 and B=2 the text is /tmpA=1B=22, its last digit being
    // the count.
    text += std::to_string(strings.size());
    return text;
}

void MakeRandomBlock(TRandomBlock& block) {
    // Read before anything else, because the system calls below may replace the last error code.
    const int32_t lastError = platform::LastSystemErrorCode();
    THashContext context;
    Sha512Start(context);
    FeedTimerDigest(Sha512FeedLong, context);
    FeedMemoryDigest(Sha512FeedLong, context);
    FeedInteger<uint64_t>(Sha512FeedLong, context, platform::CurrentProcessId());
    FeedInteger<int32_t>(Sha512FeedLong, context, lastError);
    const platform::HeapStatus heap = platform::ReadHeapStatus();
    // The heap sizes are cut to their low 32 bits, so they take four bytes each in the stream.
    FeedInteger<uint32_t>(Sha512FeedLong, context, static_cast<uint32_t>(heap.freeBytes));
    FeedInteger<uint32_t>(Sha512FeedLong, context, static_cast<uint32_t>(heap.allocatedBytes));
    const std::string folder = platform::CurrentFolder();
    // With no folder name to be had, "." asks about the current folder all the same.
    const platform::FileSystemSpace space =
        platform::ReadFileSystemSpace(folder.empty() ? "." : folder);
    FeedInteger<int64_t>(Sha512FeedLong, context, space.totalBytes);
    FeedInteger<int64_t>(Sha512FeedLong, context, space.freeBytes);
    FeedText(Sha512FeedLong, context, ProcessDescriptionText());
    // Both digests are taken anew, now in the opposite order; the clocks have moved on since the
    // first pair.
    FeedMemoryDigest(Sha512FeedLong, context);
    FeedTimerDigest(Sha512FeedLong, context);
    FeedSecureBytes(Sha512FeedLong, context);
    THashDigest digest;
    Sha512FinishDigest(context, digest);
    // The digest is the block itself, so the local copy is wiped once the caller has it.
    std::copy(digest.begin(), digest.end(), block.begin());
    WipeBytes(digest.data(), digest.size());
}

bool AddMouseEntropy(THashContext& pool, int32_t x, int32_t y) {
    FeedTimerDigest(WhirlpoolFeedLong, pool);
    FeedMemoryDigest(WhirlpoolFeedLong, pool);
    FeedInteger<int32_t>(WhirlpoolFeedLong, pool, x);
    FeedInteger<int32_t>(WhirlpoolFeedLong, pool, y);
    return true;
}

// Works as AddMouseEntropy does, but the event is a single byte and needs no conversion to
// little-endian form.
bool AddKeyEntropy(THashContext& pool, char key) {
    FeedTimerDigest(WhirlpoolFeedLong, pool);
    FeedMemoryDigest(WhirlpoolFeedLong, pool);
    WhirlpoolFeedLong(pool, &key, 1);
    return true;
}

bool AddFileEntropy(THashContext& pool, const std::string& path) {
    FeedTimerDigest(WhirlpoolFeedLong, pool);
    FeedMemoryDigest(WhirlpoolFeedLong, pool);
    // The path goes in before the read is tried, so even a file that cannot be opened changes the
    // pool.
    FeedText(WhirlpoolFeedLong, pool, path);
    const bool read =
        platform::ReadFileInBlocks(path, 32768, [&pool](const uint8_t* data, size_t size) {
            WhirlpoolFeedLong(pool, data, static_cast<int32_t>(size));
        });
    // A failed read skips the closing pair of digests.
    if (!read) return false;
    FeedMemoryDigest(WhirlpoolFeedLong, pool);
    FeedTimerDigest(WhirlpoolFeedLong, pool);
    return true;
}

std::string KeyfileSeedBytes(const std::string& seedFile) {
    // An unreadable file turns into an empty string, which feeds nothing, so the caller can go on
    // without a seed file.
    return platform::ReadFileHead(seedFile, 256).value_or(std::string());
}

// Works in layers. Both hashes take the same input and give a1 and b1, and a second pass over
// those two gives a2 and b2. The four digests are XORed over the buffer, then a generator's bytes,
// and last the digests serve as keys and counters for AES and Twofish, so they must stay intact
// until both ciphers have run.
int32_t MakeKeyfileBytes(TKeyfileBuffer& buffer, const std::string& seedFile,
                         const TRandomBlock& block, THashContext& pool1, THashContext& pool2,
                         THashContext& pool3) {
    THashContext sha512, whirlpool;
    Sha512Start(sha512);
    WhirlpoolStart(whirlpool);
    // Everything goes to both hashes alike.
    auto feedBoth = [&](const void* data, int32_t length) {
        Sha512FeedLong(sha512, data, length);
        WhirlpoolFeedLong(whirlpool, data, length);
    };
    THashDigest digest;
    HashTimerEntropy(digest);
    feedBoth(digest.data(), 64);
    HashMemoryEntropy(digest);
    feedBoth(digest.data(), 64);
    feedBoth(block.data(), 64);
    for (THashContext* pool : {&pool1, &pool2, &pool3}) {
        // Taking the digest finishes the pool, which leaves it as freshly started.
        WhirlpoolFinishDigest(*pool, digest);
        feedBoth(digest.data(), 64);
    }
    // Not const, so that its bytes can be overwritten after the feed.
    std::string seed = KeyfileSeedBytes(seedFile);
    feedBoth(seed.data(), static_cast<int32_t>(seed.size()));
    WipeBytes(seed.data(), seed.size());
    uint8_t secure[64] = {};
    platform::FillSecureRandom(secure, sizeof secure);
    feedBoth(secure, sizeof secure);
    WipeBytes(secure, sizeof secure);

    THashDigest a1, b1, a2, b2;
    Sha512FinishDigest(sha512, a1);
    WhirlpoolFinishDigest(whirlpool, b1);
    // The finishes ended both hashes, so they are started again. In this pass a2 and b2 each
    // depend on both first digests.
    Sha512Start(sha512);
    WhirlpoolStart(whirlpool);
    feedBoth(a1.data(), 64);
    feedBoth(b1.data(), 64);
    Sha512FinishDigest(sha512, a2);
    WhirlpoolFinishDigest(whirlpool, b2);

    // Four digests of 64 bytes cover the 256 bytes exactly. XOR instead of a copy is what keeps
    // the caller's earlier content mixed in.
    XorInto(buffer.data(), a1);
    XorInto(buffer.data() + 64, b1);
    XorInto(buffer.data() + 128, a2);
    XorInto(buffer.data() + 192, b2);

    std::mt19937 generator = SeededGenerator();
    // XOR with a sequence can be undone, so this step loses nothing of what the digests put in.
    for (uint8_t& byte : buffer)
        byte ^= NextByte(generator);

    TAesContext aes;
    // The 256 here is the key size in bits, so the key is the first 32 bytes of a1; in the next
    // call 256 is the buffer's length in bytes. The buffer is enciphered in place.
    AesCtrStart(a1.data(), 256, b1.data(), aes);
    AesCtrCrypt(buffer.data(), buffer.data(), 256, aes);
    TTwofishContext twofish;
    // Takes its key and counter from the second pass, so the two ciphers share neither.
    TwofishCtrStart(a2.data(), 256, b2.data(), twofish);
    TwofishCtrCrypt(buffer.data(), buffer.data(), 256, twofish);

    // The variable digest still holds the digest of the third pool, so it is wiped with the other
    // four.
    for (THashDigest* secret : {&digest, &a1, &b1, &a2, &b2})
        WipeBytes(secret->data(), 64);
    WipeBytes(&aes, sizeof aes);
    WipeBytes(&twofish, sizeof twofish);
    WipeBytes(&generator, sizeof generator);
    return 0;
}
