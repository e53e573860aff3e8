#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The checksums and hashes the engine computes, behind one streaming interface.
namespace kiv {

enum class Algorithm {
    Adler32,
    Crc16,
    Crc24,
    Crc32,
    Crc64,
    Edonkey,
    Md4,
    Md5,
    Ripemd160,
    Sha1,
    Blake2s,
    Sha256,
    Sha3_256,
    Blake2b,
    Sha512,
    Sha3_512,
    Whirlpool,
    Cksum, // the POSIX cksum CRC (with the length), for the ".cksum" files
};

// Every algorithm CHECK ALL computes, in the order of its reports.
const std::vector<Algorithm>& AllCheckAlgorithms();

// The name in reports ("SHA256", "SHA-3 256", "eDonkey"...).
std::string AlgorithmName(Algorithm algorithm);

// The algorithm of a name, ignoring case: the report names, "WHIRLPOOL", "ADLER32", and the
// split check words "SHA3_256", "SHA3_512". False for anything else.
bool ParseAlgorithm(const std::string& name, Algorithm& algorithm);

// A running checksum or hash; the value's bytes in the usual order (checksums big-endian).
class Digest {
public:
    virtual ~Digest() = default;
    virtual void Feed(const uint8_t* data, size_t size) = 0;
    virtual std::vector<uint8_t> Finish() = 0;
};

std::unique_ptr<Digest> MakeDigest(Algorithm algorithm);

// The digests of a regular file in one read; false when it cannot be read to its end or a stop
// was requested. size receives the bytes read.
bool DigestFile(const std::string& path, const std::vector<Algorithm>& algorithms,
                std::vector<std::vector<uint8_t>>& values, uint64_t* size = nullptr);

// Text forms: lower-case hex, the hex of the bytes reversed, padded base64.
std::string HexText(const std::vector<uint8_t>& value);
std::string ReversedHexText(const std::vector<uint8_t>& value);
std::string Base64Text(const std::vector<uint8_t>& value);

} // namespace kiv
