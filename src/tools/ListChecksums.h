#pragma once

#include "crypto/Ed2k.h"
#include "crypto/HashTypes.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// The checksum or hash of a listed file as the browser's CRC column shows it, for the algorithm
// numbers of "[default checksum/hash algorithm for the file browser (calculated on request)]":
// 1 Adler-32, 2 CRC-16, 3 CRC-24, 4 CRC-32, 5 CRC-64, 6 eDonkey, 7 MD4, 8 MD5, 9 RIPEMD-160,
// 10 SHA-1, 11 BLAKE2s, 12 SHA-256, 13 SHA3-256, 14 BLAKE2b, 15 SHA-512, 16 SHA3-512,
// 17 Whirlpool.
namespace tools {

inline constexpr int kDefaultChecksumAlgorithm = 4;
inline constexpr int kChecksumAlgorithmCount = 17;
// Files are read in blocks of this size; the library is fed in the pieces its routines take.
inline constexpr size_t kReadBlockSize = size_t(1) << 20;

// Any number outside 1..17 counts as the default.
int ValidChecksumAlgorithm(int algorithm);

struct ColumnDigest {
    std::string text;  // the column's text: upper-case hex, CRC-24 lower case
    std::string eMule; // eDonkey only: the second digest when the two differ, else empty
};

// A running checksum or hash of one algorithm.
class ColumnDigester {
public:
    explicit ColumnDigester(int algorithm);
    void Feed(const uint8_t* data, size_t size);
    ColumnDigest Finish();

private:
    int algorithm_;
    uint32_t word_ = 0; // Adler-32, CRC-24, CRC-32
    uint16_t half_ = 0; // CRC-16
    uint64_t long_ = 0; // CRC-64
    TEd2kContext ed2k_{};
    THashContext hash_{}; // MD4 ... Whirlpool
};

enum class ReadOutcome {
    Done,
    Unreadable, // not a regular file, cannot be opened, or a read failed
    Stopped,
};

// Reads a regular file from start to end in blocks of kReadBlockSize (buffer is grown as needed)
// and digests it; stop (may be null) is tested after every block. A file that cannot be read to
// its end gives no digest.
ReadOutcome DigestFile(const std::string& path, int algorithm, std::vector<uint8_t>& buffer,
                       const std::atomic<bool>* stop, ColumnDigest& digest);

// The quick key's CRC-32: the first 32,767 bytes and, when size is above 65,536, the 32,767 from
// size / 2; eight upper-case hex digits. False when the file cannot be read.
bool QuickCrcText(const std::string& path, uint64_t size, std::string& text);

// A digest of the first `limit` bytes (the full mode reads further only while it matches another
// file's). False when the file cannot be read.
bool PrefixDigest(const std::string& path, size_t limit, std::vector<uint8_t>& buffer,
                  uint64_t& digest);

// 1 when both regular files hold the same bytes, 0 when they differ, -1 when one cannot be read
// or stop was raised.
int SameFileContents(const std::string& a, const std::string& b, std::vector<uint8_t>& bufferA,
                     std::vector<uint8_t>& bufferB, const std::atomic<bool>* stop);

} // namespace tools
