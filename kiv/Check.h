#pragma once

#include "Digests.h"
#include "KivCommon.h"

#include <string>
#include <vector>

// CHECK: checksum and hash reports, the coreutils-style check files and the hash look-ups.
namespace kiv {

enum class DigestFormat {
    Hex,
    Base64,
    LsbHex,
};

enum class CheckMode {
    Digests, // the algorithms named
    List,
    Preview,
    Save,   // a check file beside the first path, or in the folder named by "TO"
    LookUp, // the SHA-256 handed to a web look-up
};

struct CheckRequest {
    DigestFormat format = DigestFormat::Hex;
    CheckMode mode = CheckMode::Digests;
    std::vector<Algorithm> algorithms;
    std::string saveExtension; // Save: ".sha256", ".cksum"...
    std::string saveFolder;    // Save: where the check file goes ("TO folder"); empty: beside
    std::string lookUpPrefix;  // LookUp: the address the digest is appended to
    std::vector<std::string> paths;
};

// Reads the words after "CHECK"; false with a message for a command-line error.
bool ParseCheckRequest(const Args& args, CheckRequest& request, std::string& error);

std::string FormatDigest(const std::vector<uint8_t>& value, DigestFormat format);

// One line of a sha256sum, sha1sum, md5sum or b2sum check file, the name escaped as they escape
// it (a leading backslash, "\\" and "\n" inside the name).
std::string CoreutilsLine(const std::string& hex, const std::string& name);

// Reads one such line back; false when it is not one.
bool ParseCoreutilsLine(const std::string& line, std::string& hex, std::string& name);

int RunCheck(const Args& args, Streams& streams);

} // namespace kiv
