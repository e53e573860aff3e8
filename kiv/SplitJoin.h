#pragma once

#include "Digests.h"
#include "KivCommon.h"

#include <string>

// RFS and RFJ: a file cut into numbered volumes ("name.001", "name.002"...) with an optional
// check file in the coreutils line format, and the join that checks it.
namespace kiv {

// The check file's extension for a check word: ".sha256", ".sha512", ".sha1", ".md5", ".b2",
// else "." and the word in lower case ("SHA3_256" gives ".sha3_256").
std::string CheckFileExtension(const std::string& checkWord);

// The volume name of number n: base + "." + n with at least three digits.
std::string VolumeName(const std::string& base, uint64_t number, size_t digits = 3);

// RFS base bytes checkword BATCH input (args are the words after "RFS").
int RunSplit(const Args& args, Streams& streams);

// RFJ first BATCH output (args are the words after "RFJ").
int RunJoin(const Args& args, Streams& streams);

} // namespace kiv
