/*
 * Puts checksum and hash routines with differing call styles behind the Digest interface, and runs
 * any number of them over a file in one pass. MakeDigest picks the adapter class for an algorithm;
 * DigestFile creates one per requested algorithm, feeds each block to all of them and collects the
 * results in the order requested. A digest is started by its constructor, then takes any number of
 * Feed calls and one Finish, which alters the running state. The name table serves reports,
 * parsing and the list of all algorithms alike.
 */
#include "Digests.h"

#include "KivCommon.h"
#include "crypto/Blake2.h"
#include "crypto/Checksums.h"
#include "crypto/Ed2k.h"
#include "crypto/HashRegistry.h"
#include "crypto/HexBase64.h"
#include "platform/FileSystem.h"

#include <array>
#include <cerrno>
#include <unistd.h>

namespace kiv {

namespace {

struct NameEntry {
    Algorithm algorithm;
    const char* name;
};

// The order here is also the order of AllCheckAlgorithms. Cksum is listed so that AlgorithmName
// can name it, but both the full list and ParseAlgorithm pass over it.
constexpr NameEntry kNames[] = {
    {Algorithm::Adler32, "Adler32"},
    {Algorithm::Crc16, "CRC16"},
    {Algorithm::Crc24, "CRC24"},
    {Algorithm::Crc32, "CRC32"},
    {Algorithm::Crc64, "CRC64"},
    {Algorithm::Edonkey, "eDonkey"},
    {Algorithm::Md4, "MD4"},
    {Algorithm::Md5, "MD5"},
    {Algorithm::Ripemd160, "Ripemd160"},
    {Algorithm::Sha1, "SHA1"},
    {Algorithm::Blake2s, "BLAKE2S"},
    {Algorithm::Sha256, "SHA256"},
    {Algorithm::Sha3_256, "SHA-3 256"},
    {Algorithm::Blake2b, "BLAKE2B"},
    {Algorithm::Sha512, "SHA512"},
    {Algorithm::Sha3_512, "SHA-3 512"},
    {Algorithm::Whirlpool, "Whirlpool512"},
    {Algorithm::Cksum, "cksum"},
};

// Checksums feed at most 65,535 bytes a call.
template <typename Feed> void InPieces(const uint8_t* data, size_t size, Feed feed) {
    // The piece length must fit in 16 bits. A block of 1,048,576 bytes becomes 16 pieces of 65,535
    // and a last one of 16; a size of zero makes no call at all.
    while (size > 0) {
        uint16_t piece = size > 65535 ? 65535 : static_cast<uint16_t>(size);
        feed(data, piece);
        data += piece;
        size -= piece;
    }
}

// Keeps the low bytes of the value, most significant first: 0x123456 with 3 bytes gives 12 34 56.
// Bits above the requested width are dropped.
std::vector<uint8_t> BigEndian(uint64_t value, size_t bytes) {
    std::vector<uint8_t> out(bytes);
    for (size_t i = 0; i < bytes; ++i)
        out[bytes - 1 - i] = static_cast<uint8_t>(value >> (8 * i));
    return out;
}

// Wraps a checksum whose whole state is one integer register. Bytes is given apart from the
// register type because the two can differ: CRC24 runs in a 32-bit register but yields 3 bytes.
template <typename Register, auto Start, auto FeedProc, auto FinishProc, size_t Bytes>
class ChecksumDigest : public Digest {
public:
    ChecksumDigest() { Start(reg_); }
    void Feed(const uint8_t* data, size_t size) override {
        InPieces(data, size, [this](const uint8_t* d, uint16_t n) { FeedProc(reg_, d, n); });
    }
    std::vector<uint8_t> Finish() override {
        // The final step changes the register in place, so it has to come before the bytes are
        // taken out.
        FinishProc(reg_);
        return BigEndian(reg_, Bytes);
    }

private:
    Register reg_{};
};

// Drives a hash through the function pointers of its registry descriptor. The id must be one the
// registry knows, because the constructor uses the descriptor at once. The descriptor is borrowed,
// not owned.
class RegistryDigest : public Digest {
public:
    explicit RegistryDigest(int32_t id) : desc_(GetHashDescriptor(id)) { desc_->start(context_); }
    void Feed(const uint8_t* data, size_t size) override {
        while (size > 0) {
            // The feed function takes a signed 32-bit length, so larger input is cut into pieces
            // of at most 1 GiB.
            int32_t piece = size > (1u << 30) ? (1 << 30) : static_cast<int32_t>(size);
            desc_->feed(context_, data, piece);
            data += piece;
            size -= static_cast<size_t>(piece);
        }
    }
    std::vector<uint8_t> Finish() override {
        THashDigest digest{};
        desc_->finish(context_, digest);
        // The digest buffer is one type for every hash, so just the first digestLength bytes
        // belong to this one.
        return {digest.begin(), digest.begin() + desc_->digestLength};
    }

private:
    const THashDescriptor* desc_;
    THashContext context_;
};

// Serves both BLAKE2 variants without a key: wide means BLAKE2b with 64 bytes of output, otherwise
// BLAKE2s with 32. The flag is set once at construction, since start, feed and finish must all use
// the same variant on the shared context type.
class Blake2Digest : public Digest {
public:
    explicit Blake2Digest(bool wide) : wide_(wide) {
        if (wide_)
            Blake2bStart(context_, nullptr, 0, 64);
        else
            Blake2sStart(context_, nullptr, 0, 32);
    }
    void Feed(const uint8_t* data, size_t size) override {
        while (size > 0) {
            int32_t piece = size > (1u << 30) ? (1 << 30) : static_cast<int32_t>(size);
            if (wide_)
                Blake2bFeed(context_, data, piece);
            else
                Blake2sFeed(context_, data, piece);
            data += piece;
            size -= static_cast<size_t>(piece);
        }
    }
    std::vector<uint8_t> Finish() override {
        if (wide_) {
            TBlake2bDigest digest{};
            Blake2bFinish(context_, digest);
            return {digest.begin(), digest.end()};
        }
        TBlake2sDigest digest{};
        Blake2sFinish(context_, digest);
        return {digest.begin(), digest.end()};
    }

private:
    bool wide_;
    THashContext context_;
};

class EdonkeyDigest : public Digest {
public:
    EdonkeyDigest() { Ed2kStart(context_); }
    void Feed(const uint8_t* data, size_t size) override {
        // Cut into pieces for the same 16-bit length limit as the checksums.
        InPieces(data, size, [this](const uint8_t* d, uint16_t n) { Ed2kFeed(context_, d, n); });
    }
    std::vector<uint8_t> Finish() override {
        TEd2kResult result{};
        Ed2kFinish(context_, result);
        // The form without the empty last chunk, as the eDonkey links of today use it.
        return {result.first.begin(), result.first.end()};
    }

private:
    TEd2kContext context_;
};

// The CRC of POSIX cksum: polynomial 0x04C11DB7 most significant bit first, the length
// appended in as few bytes as it takes (least significant first), the result inverted.
class CksumDigest : public Digest {
public:
    CksumDigest() {
        // Built on first use and shared by all instances; being static, it outlives every digest
        // that points to it.
        static const auto table = [] {
            std::array<uint32_t, 256> t{};
            for (uint32_t i = 0; i < 256; ++i) {
                // Each entry is the effect of eight shifts on a byte placed at the top of the
                // register. For i = 1, seven shifts bring 0x01000000 to 0x80000000, and the eighth
                // pushes that bit out and leaves 0x04C11DB7.
                uint32_t c = i << 24;
                for (int k = 0; k < 8; ++k)
                    c = (c & 0x80000000u) ? (c << 1) ^ 0x04C11DB7u : c << 1;
                t[i] = c;
            }
            return t;
        }();
        table_ = &table;
    }
    void Feed(const uint8_t* data, size_t size) override {
        length_ += size;
        for (size_t i = 0; i < size; ++i)
            Add(data[i]);
    }
    std::vector<uint8_t> Finish() override {
        // A length of 258 (0x0102) adds the bytes 02 and 01. Empty input adds none, so the
        // register stays 0 and the inverted result is FFFFFFFF.
        for (uint64_t n = length_; n != 0; n >>= 8)
            Add(static_cast<uint8_t>(n));
        return BigEndian(~crc_, 4);
    }

private:
    // The top byte of the register combined with the new byte selects the table entry, so the
    // index stays within 0 to 255.
    void Add(uint8_t byte) { crc_ = (crc_ << 8) ^ (*table_)[(crc_ >> 24) ^ byte]; }
    const std::array<uint32_t, 256>* table_;
    uint32_t crc_ = 0;
    uint64_t length_ = 0;
};

using Adler32Digest = ChecksumDigest<uint32_t, Adler32Start, Adler32Feed, Adler32Finish, 4>;
using Crc16Digest = ChecksumDigest<uint16_t, Crc16Start, Crc16Feed, Crc16Finish, 2>;
using Crc24Digest = ChecksumDigest<uint32_t, Crc24Start, Crc24Feed, Crc24Finish, 3>;
using Crc32Digest = ChecksumDigest<uint32_t, Crc32Start, Crc32Feed, Crc32Finish, 4>;
using Crc64Digest = ChecksumDigest<uint64_t, Crc64Start, Crc64Feed, Crc64Finish, 8>;

} // namespace

const std::vector<Algorithm>& AllCheckAlgorithms() {
    static const std::vector<Algorithm> all = [] {
        std::vector<Algorithm> list;
        for (const NameEntry& entry : kNames)
            if (entry.algorithm != Algorithm::Cksum) list.push_back(entry.algorithm);
        return list;
    }();
    return all;
}

std::string AlgorithmName(Algorithm algorithm) {
    for (const NameEntry& entry : kNames)
        if (entry.algorithm == algorithm) return entry.name;
    return {};
}

// Both sides are upper-cased for the main table, while the aliases must be written in upper case
// because they are compared as they stand. "sha3-256" misses the report name "SHA-3 256" and is
// found as an alias. On false, algorithm is left untouched.
bool ParseAlgorithm(const std::string& name, Algorithm& algorithm) {
    const std::string upper = UpperAscii(name);
    for (const NameEntry& entry : kNames) {
        if (upper == UpperAscii(entry.name) && entry.algorithm != Algorithm::Cksum) {
            algorithm = entry.algorithm;
            return true;
        }
    }
    struct Alias {
        const char* name;
        Algorithm algorithm;
    };
    static constexpr Alias kAliases[] = {
        {"WHIRLPOOL", Algorithm::Whirlpool}, {"SHA3_256", Algorithm::Sha3_256},
        {"SHA3_512", Algorithm::Sha3_512},   {"SHA3-256", Algorithm::Sha3_256},
        {"SHA3-512", Algorithm::Sha3_512},
    };
    for (const Alias& alias : kAliases) {
        if (upper == alias.name) {
            algorithm = alias.algorithm;
            return true;
        }
    }
    return false;
}

std::unique_ptr<Digest> MakeDigest(Algorithm algorithm) {
    switch (algorithm) {
    case Algorithm::Adler32:
        return std::make_unique<Adler32Digest>();
    case Algorithm::Crc16:
        return std::make_unique<Crc16Digest>();
    case Algorithm::Crc24:
        return std::make_unique<Crc24Digest>();
    case Algorithm::Crc32:
        return std::make_unique<Crc32Digest>();
    case Algorithm::Crc64:
        return std::make_unique<Crc64Digest>();
    case Algorithm::Edonkey:
        return std::make_unique<EdonkeyDigest>();
    case Algorithm::Md4:
        return std::make_unique<RegistryDigest>(kHashIdMd4);
    case Algorithm::Md5:
        return std::make_unique<RegistryDigest>(kHashIdMd5);
    case Algorithm::Ripemd160:
        return std::make_unique<RegistryDigest>(kHashIdRipemd160);
    case Algorithm::Sha1:
        return std::make_unique<RegistryDigest>(kHashIdSha1);
    case Algorithm::Blake2s:
        return std::make_unique<Blake2Digest>(false);
    case Algorithm::Sha256:
        return std::make_unique<RegistryDigest>(kHashIdSha256);
    case Algorithm::Sha3_256:
        return std::make_unique<RegistryDigest>(kHashIdSha3_256);
    case Algorithm::Blake2b:
        return std::make_unique<Blake2Digest>(true);
    case Algorithm::Sha512:
        return std::make_unique<RegistryDigest>(kHashIdSha512);
    case Algorithm::Sha3_512:
        return std::make_unique<RegistryDigest>(kHashIdSha3_512);
    case Algorithm::Whirlpool:
        return std::make_unique<RegistryDigest>(kHashIdWhirlpool);
    case Algorithm::Cksum:
        return std::make_unique<CksumDigest>();
    }
    // Reached just for a value outside the enumeration; a new algorithm needs its own case above,
    // as DigestFile uses the pointer without testing it.
    return nullptr;
}

bool DigestFile(const std::string& path, const std::vector<Algorithm>& algorithms,
                std::vector<std::vector<uint8_t>>& values, uint64_t* size) {
    platform::ScopedFd fd = platform::OpenRegularFileForReading(path);
    if (!fd.valid()) return false;
    std::vector<std::unique_ptr<Digest>> digests;
    for (Algorithm algorithm : algorithms)
        digests.push_back(MakeDigest(algorithm));
    std::vector<uint8_t> block(1u << 20);
    uint64_t total = 0;
    for (;;) {
        // Checked once per block, so a stop takes effect after at most 1 MiB more of reading.
        if (StopRequested()) return false;
        // A short read needs no refill here, because the digests accept input in pieces of any
        // length.
        ssize_t got = ::read(fd.get(), block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) break;
        total += static_cast<uint64_t>(got);
        for (auto& digest : digests)
            digest->Feed(block.data(), static_cast<size_t>(got));
    }
    // The caller's values and size are replaced after the whole file has been read, so a failure
    // or a stop leaves them as they were.
    values.clear();
    for (auto& digest : digests)
        values.push_back(digest->Finish());
    if (size) *size = total;
    return true;
}

std::string HexText(const std::vector<uint8_t>& value) {
    std::string text;
    BytesToHex(text, value.data(), static_cast<int32_t>(value.size()));
    return text;
}

// Reverses whole bytes, not hex digits: the bytes 12 34 become "3412".
std::string ReversedHexText(const std::vector<uint8_t>& value) {
    return HexText(std::vector<uint8_t>(value.rbegin(), value.rend()));
}

std::string Base64Text(const std::vector<uint8_t>& value) {
    std::string text;
    BytesToBase64(text, value.data(), static_cast<int32_t>(value.size()));
    return text;
}

} // namespace kiv
