/*
 * Computes SHA-256 digests of files for two callers that differ in output text and in how much
 * they read. Sha256OfFile streams a file block by block into one hash context; the public
 * functions turn its digest into hex or base64, or report its empty result as failure.
 */
#include "util/FileDigests.h"

#include "crypto/HexBase64.h"
#include "crypto/Sha256.h"
#include "platform/FileBlocks.h"

#include <cctype>
#include <optional>

namespace {

constexpr size_t kDigestBlock = 32767;

// The digest of the file, or of its blocks up to the one that passes maxBytes.
std::optional<TSha256Digest> Sha256OfFile(const std::string& path, uint64_t maxBytes) {
    if (path.empty()) return std::nullopt;
    THashContext context;
    Sha256Start(context);
    uint64_t read = 0;
    bool whole =
        platform::ReadFileInBlocksWhile(path, kDigestBlock, [&](const uint8_t* data, size_t size) {
            // The cast to 16 bits loses nothing because kDigestBlock stays below 65,536. With full
            // blocks, 3,200 of them make 104,854,400 bytes, still within kKeyfileSizeLimit, so a
            // longer file has its 3,201st block hashed too.
            Sha256Feed(context, data, static_cast<uint16_t>(size));
            read += size;
            return read <= maxBytes;
        });
    if (!whole) return std::nullopt;
    TSha256Digest digest;
    Sha256Finish(context, digest);
    return digest;
}

} // namespace

std::string HashFileSha256Hex(const std::string& path) {
    std::optional<TSha256Digest> digest = Sha256OfFile(path, UINT64_MAX);
    if (!digest) return {};
    std::string hex;
    BytesToHex(hex, digest->data(), static_cast<int32_t>(digest->size()));
    for (char& c : hex)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return hex;
}

int32_t HashFileBase64(std::string& out, const std::string& path, bool limit) {
    std::optional<TSha256Digest> digest =
        Sha256OfFile(path, limit ? kKeyfileSizeLimit : UINT64_MAX);
    if (!digest) return -1;
    std::string text;
    BytesToBase64(text, digest->data(), static_cast<int32_t>(digest->size()));
    out = text + out;
    return 0;
}
