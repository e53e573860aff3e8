#pragma once

#include <cstddef>
#include <string>

// CPUID leaf 7 EBX bits of AVX-512 F, DQ, IFMA, CD, BW and VL in openssl's second capability
// vector (OPENSSL_ia32cap): what holds openssl to the instructions of a processor without
// AVX-512.
inline constexpr const char* kOpensslWithoutAvx512 = ":~0xd0230000";

// The child run of the file table: prints the digest of the file as the checksum column shows
// it (algorithm: the column's number).
int FileDigestChild(int algorithm, const std::string& path);

// The file table: SHA-512 and SHA-256 of a file of the given size by `self digest` against
// `openssl dgst`.
int FileDigestRun(const std::string& self, size_t mebibytes);
