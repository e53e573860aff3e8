#pragma once

#include <cstdint>
#include <string>

// SHA-256 digests of files, read in blocks of 32,767 bytes (plain files only: a pipe, a device
// or a folder is refused, so a reader can never hang).

// 64 upper-case hex digits without separators; the empty text when the path is empty or the file
// cannot be opened or read to its end.
std::string HashFileSha256Hex(const std::string& path);

// The keyfile size limit of "[limit keyfile size to first 100MB]".
inline constexpr uint64_t kKeyfileSizeLimit = 104857600;

// Puts the base64 text (44 characters) of the file's SHA-256 digest in front of out. With limit
// set, reading stops after the block that takes it past kKeyfileSizeLimit bytes. 0 done; -1 when
// the file cannot be opened or read (out is unchanged).
int32_t HashFileBase64(std::string& out, const std::string& path, bool limit);
