/*
 * Computes the checksum or hash text of a file, two cheaper digests over parts of a file, and a
 * byte-by-byte comparison of two files. DigestFile reads blocks in order and passes them to a
 * ColumnDigester, which is started by its constructor, fed, and finished once. The algorithm
 * number selects the state in use, so the constructor, Feed and Finish must treat each number
 * alike. Callers lend the read buffers, which grow when too small and can serve again for the next
 * file. The stop flag is looked at between blocks.
 */
#include "tools/ListChecksums.h"

#include "crypto/Blake2.h"
#include "crypto/Checksums.h"
#include "crypto/HashRegistry.h"
#include "crypto/HexBase64.h"
#include "platform/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace tools {

namespace {

// The 16-bit feeds of the checksums take whole pieces of this size (a multiple of their vector
// widths).
constexpr size_t kPiece = 32768;

// The checksum feeds take a 16-bit length, so a longer block must be split: 70000 bytes go in as
// 32768, 32768 and 4464. Empty data makes no call.
template <typename Feed> void InPieces(const uint8_t* data, size_t size, Feed feed) {
    for (size_t at = 0; at < size; at += kPiece)
        feed(data + at, uint16_t(std::min(kPiece, size - at)));
}

// Registry ids of the block hashes by algorithm number; -1 for the others.
int32_t RegistryId(int algorithm) {
    // The numbers missing here, 1 to 6, 11 and 14, have cases of their own in ColumnDigester. A
    // new registry hash needs its number added here, or the descriptor is looked up with -1.
    switch (algorithm) {
    case 7:
        return kHashIdMd4;
    case 8:
        return kHashIdMd5;
    case 9:
        return kHashIdRipemd160;
    case 10:
        return kHashIdSha1;
    case 12:
        return kHashIdSha256;
    case 13:
        return kHashIdSha3_256;
    case 15:
        return kHashIdSha512;
    case 16:
        return kHashIdSha3_512;
    case 17:
        return kHashIdWhirlpool;
    default:
        return -1;
    }
}

std::string UpperHex(const void* data, size_t count) {
    std::string text;
    BytesToHex(text, data, int32_t(count));
    for (char& c : text)
        if (c >= 'a' && c <= 'f') c = char(c - 'a' + 'A');
    return text;
}

// Puts the most significant byte first, whatever the byte order of the machine: 0x1234 in two
// bytes gives "1234". At most 8 bytes fit.
std::string BigEndianHex(uint64_t value, int bytes) {
    uint8_t raw[8];
    for (int i = 0; i < bytes; ++i)
        raw[i] = uint8_t(value >> (8 * (bytes - 1 - i)));
    return UpperHex(raw, size_t(bytes));
}

// Reads up to size bytes at the current position, retrying short reads; -1 on an error.
ssize_t ReadFully(int fd, uint8_t* data, size_t size) {
    size_t filled = 0;
    // Loops because a read may return less than asked before the end of the file. A result below
    // size therefore means that the end was reached, and the block loops below rely on this.
    while (filled < size) {
        const ssize_t got = ::read(fd, data + filled, size - filled);
        if (got < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (got == 0) break;
        filled += size_t(got);
    }
    return ssize_t(filled);
}

platform::ScopedFd OpenSequential(const std::string& path) {
    platform::ScopedFd fd = platform::OpenRegularFileForReading(path);
    // Only a hint to the kernel to read ahead; its result is ignored because the reading works
    // without it.
    if (fd.valid()) ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    return fd;
}

bool Stopped(const std::atomic<bool>* stop) {
    // A null pointer means the work cannot be stopped. Relaxed order is enough, as the flag
    // announces no other data.
    return stop && stop->load(std::memory_order_relaxed);
}

} // namespace

int ValidChecksumAlgorithm(int algorithm) {
    return algorithm >= 1 && algorithm <= kChecksumAlgorithmCount ? algorithm
                                                                  : kDefaultChecksumAlgorithm;
}

ColumnDigester::ColumnDigester(int algorithm) : algorithm_(ValidChecksumAlgorithm(algorithm)) {
    switch (algorithm_) {
    case 1:
        Adler32Start(word_);
        break;
    case 2:
        Crc16Start(half_);
        break;
    case 3:
        Crc24Start(word_);
        break;
    case 4:
        Crc32Start(word_);
        break;
    case 5:
        Crc64Start(long_);
        break;
    case 6:
        Ed2kStart(ed2k_);
        break;
    case 11:
        // The null pointer and 0 mean no key; 32 is the digest length, which must match the bytes
        // Finish prints. Case 14 does the same with 64.
        Blake2sStart(hash_, nullptr, 0, 32);
        break;
    case 14:
        Blake2bStart(hash_, nullptr, 0, 64);
        break;
    default:
        GetHashDescriptor(RegistryId(algorithm_))->start(hash_);
        break;
    }
}

void ColumnDigester::Feed(const uint8_t* data, size_t size) {
    // A file whose length is a multiple of the block size ends with an empty read, which arrives
    // here.
    if (size == 0) return;
    switch (algorithm_) {
    case 1:
        InPieces(data, size, [this](const uint8_t* p, uint16_t n) { Adler32Feed(word_, p, n); });
        break;
    case 2:
        InPieces(data, size, [this](const uint8_t* p, uint16_t n) { Crc16Feed(half_, p, n); });
        break;
    case 3:
        InPieces(data, size, [this](const uint8_t* p, uint16_t n) { Crc24Feed(word_, p, n); });
        break;
    case 4:
        InPieces(data, size, [this](const uint8_t* p, uint16_t n) { Crc32Feed(word_, p, n); });
        break;
    case 5:
        InPieces(data, size, [this](const uint8_t* p, uint16_t n) { Crc64Feed(long_, p, n); });
        break;
    case 6:
        InPieces(data, size, [this](const uint8_t* p, uint16_t n) { Ed2kFeed(ed2k_, p, n); });
        break;
    case 11:
        // The length is narrowed to a signed 32-bit number for this hash and the ones below, so a
        // single call must stay under 2 GiB.
        Blake2sFeed(hash_, data, int32_t(size));
        break;
    case 14:
        Blake2bFeed(hash_, data, int32_t(size));
        break;
    default:
        GetHashDescriptor(RegistryId(algorithm_))->feed(hash_, data, int32_t(size));
        break;
    }
}

// Ends the running state and clears part of it, so it may be called once and no Feed may follow.
ColumnDigest ColumnDigester::Finish() {
    ColumnDigest result;
    switch (algorithm_) {
    case 1:
        Adler32Finish(word_);
        result.text = BigEndianHex(word_, 4);
        break;
    case 2:
        Crc16Finish(half_);
        result.text = BigEndianHex(half_, 2);
        break;
    case 3: {
        Crc24Finish(word_);
        std::array<uint8_t, 3> bytes{};
        Crc24ToBytes(word_, bytes);
        BytesToHex(result.text, bytes.data(), 3); // the one lower-case text
        break;
    }
    case 4:
        Crc32Finish(word_);
        result.text = BigEndianHex(word_, 4);
        break;
    case 5: {
        Crc64Finish(long_);
        // The register's bytes as they lie in memory: least significant first.
        uint8_t raw[8];
        // Shifting instead of copying gives this order on any machine: 0x0102030405060708 becomes
        // "0807060504030201".
        for (int i = 0; i < 8; ++i)
            raw[i] = uint8_t(long_ >> (8 * i));
        result.text = UpperHex(raw, 8);
        break;
    }
    case 6: {
        TEd2kResult both{};
        Ed2kFinish(ed2k_, both);
        result.text = UpperHex(both.first.data(), 16);
        // The second text is filled only when the two variants of the hash disagree; otherwise it
        // stays empty.
        if (both.differ) result.eMule = UpperHex(both.second.data(), 16);
        break;
    }
    case 11: {
        TBlake2sDigest digest{};
        Blake2sFinish(hash_, digest);
        result.text = UpperHex(digest.data(), 32);
        break;
    }
    case 14: {
        TBlake2bDigest digest{};
        Blake2bFinish(hash_, digest);
        result.text = UpperHex(digest.data(), 64);
        break;
    }
    default: {
        // The descriptor supplies the digest length, so hashes of different sizes share this
        // branch.
        const THashDescriptor* desc = GetHashDescriptor(RegistryId(algorithm_));
        THashDigest digest{};
        desc->finish(hash_, digest);
        result.text = UpperHex(digest.data(), desc->digestLength);
        break;
    }
    }
    std::memset(&hash_, 0, sizeof hash_);
    return result;
}

ReadOutcome DigestFile(const std::string& path, int algorithm, std::vector<uint8_t>& buffer,
                       const std::atomic<bool>* stop, ColumnDigest& digest) {
    platform::ScopedFd fd = OpenSequential(path);
    if (!fd.valid()) return ReadOutcome::Unreadable;
    // The buffer only grows, so one vector can serve a whole list of files without new
    // allocations.
    if (buffer.size() < kReadBlockSize) buffer.resize(kReadBlockSize);
    ColumnDigester digester(algorithm);
    for (;;) {
        const ssize_t got = ReadFully(fd.get(), buffer.data(), kReadBlockSize);
        if (got < 0) return ReadOutcome::Unreadable;
        digester.Feed(buffer.data(), size_t(got));
        // Tested after feeding, so a stop during the last block also discards the result. The
        // digest is assigned only on success and keeps its old value otherwise.
        if (Stopped(stop)) return ReadOutcome::Stopped;
        // A short block is the end of the file. At an exact multiple of the block size, one more
        // round reads 0 bytes and stops here.
        if (size_t(got) < kReadBlockSize) break;
    }
    digest = digester.Finish();
    return ReadOutcome::Done;
}

bool QuickCrcText(const std::string& path, uint64_t size, std::string& text) {
    // Must fit the 16-bit length of Crc32Feed.
    constexpr size_t kPieceSize = 32767;
    platform::ScopedFd fd = platform::OpenRegularFileForReading(path);
    if (!fd.valid()) return false;
    uint8_t block[kPieceSize];
    uint32_t crc = 0;
    Crc32Start(crc);
    ssize_t got = ReadFully(fd.get(), block, kPieceSize);
    if (got < 0) return false;
    Crc32Feed(crc, block, uint16_t(got));
    // Above this size a second piece is taken from the middle. At 65537 it starts at 32768, just
    // past the first piece, so the two do not overlap. A file of 40000 bytes is judged by its
    // first 32767 alone, so equal texts do not prove equal files.
    if (size > 65536) {
        // Reads at a given offset, independent of where the first read stopped. The offset comes
        // from the caller's size, not from the open file.
        got = ::pread(fd.get(), block, kPieceSize, off_t(size / 2));
        if (got < 0) return false;
        Crc32Feed(crc, block, uint16_t(got));
    }
    Crc32Finish(crc);
    text = BigEndianHex(crc, 4);
    return true;
}

bool PrefixDigest(const std::string& path, size_t limit, std::vector<uint8_t>& buffer,
                  uint64_t& digest) {
    platform::ScopedFd fd = platform::OpenRegularFileForReading(path);
    if (!fd.valid()) return false;
    if (buffer.size() < limit) buffer.resize(limit);
    // A file shorter than limit is digested whole; beyond limit, differences go unseen.
    const ssize_t got = ReadFully(fd.get(), buffer.data(), limit);
    if (got < 0) return false;
    uint64_t crc = 0;
    Crc64Start(crc);
    InPieces(buffer.data(), size_t(got),
             [&crc](const uint8_t* p, uint16_t n) { Crc64Feed(crc, p, n); });
    Crc64Finish(crc);
    digest = crc;
    return true;
}

int SameFileContents(const std::string& a, const std::string& b, std::vector<uint8_t>& bufferA,
                     std::vector<uint8_t>& bufferB, const std::atomic<bool>* stop) {
    platform::ScopedFd fa = OpenSequential(a);
    platform::ScopedFd fb = OpenSequential(b);
    // The results are 1 for equal, 0 for different, and -1 when the question stayed open because
    // of an error or a stop.
    if (!fa.valid() || !fb.valid()) return -1;
    if (bufferA.size() < kReadBlockSize) bufferA.resize(kReadBlockSize);
    if (bufferB.size() < kReadBlockSize) bufferB.resize(kReadBlockSize);
    for (;;) {
        const ssize_t ga = ReadFully(fa.get(), bufferA.data(), kReadBlockSize);
        const ssize_t gb = ReadFully(fb.get(), bufferB.data(), kReadBlockSize);
        if (ga < 0 || gb < 0) return -1;
        // Unequal counts mean that one file ended earlier. Testing them first also ensures that
        // memcmp looks only at bytes read in this round from both files.
        if (ga != gb || std::memcmp(bufferA.data(), bufferB.data(), size_t(ga)) != 0) return 0;
        // Comes after the comparison, so a difference already found is still reported as 0.
        if (Stopped(stop)) return -1;
        // Both files ended together with every block equal; two empty files get here in the first
        // round.
        if (size_t(ga) < kReadBlockSize) return 1;
    }
}

} // namespace tools
