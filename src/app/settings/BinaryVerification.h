#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Checking the programs the build laid out beside Tessaro against the SHA-256 digests it compiled
// in: a file passes when its digest equals any of them (64 upper-case hex digits, compared
// exactly). A tool later replaced by a system upgrade shows as a mismatch, which is the truth.

// The shipped files in the order they are checked: the engine beside the program, the
// system-integration program and one sub-folder per tool under binFolder (alias: the 7z program's
// name). Files that do not exist here are passed over when checked.
std::vector<std::string> ShippedFilePaths(const std::string& programFolder,
                                          const std::string& binFolder,
                                          const std::string& sevenZipAlias);

// Checks one file: an empty path, or one that names no file, passes uncounted. Otherwise count is
// raised and, when the digest is none of expected, report gets the path as given, " SHA256=", the
// digest (empty when the file cannot be read) and two line breaks. True when the file passes.
bool CheckBinaryDigest(const std::string& path, const std::vector<std::string>& expected,
                       std::string& report, int32_t& count);

// The texts of the outcome message (156, 158, 163).
struct VerificationTexts {
    std::string tested = "binaries tested.";
    std::string allMatch = "Hash of binaries used by Tessaro match with expected ones";
    std::string someDiffer =
        "Some hash of binaries used by Tessaro do not match with expected ones:";
};

struct VerificationOutcome {
    bool allMatch = true; // an information message; else a warning
    int32_t count = 0;    // files present and hashed
    std::string report;   // one entry per file that differs
    std::string message;
};

// Checks every path in turn and words the outcome.
VerificationOutcome VerifyBinaries(const std::vector<std::string>& paths,
                                   const std::vector<std::string>& expected,
                                   const VerificationTexts& texts);
