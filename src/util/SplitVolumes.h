#pragma once

#include <cstdint>
#include <string>

// Volume sets: from one file of a set, how many volumes lie beside it in an unbroken numbered run,
// and their total size. The folder is listed once and names are compared with ASCII case folded,
// so "x.Z01" belongs to "x.zip" as "x.z01" does.

// 0 when the given file was found (count at least 1), -1 for a folder or a missing path (count 0,
// total 0).
int ListArchiveVolumes(const std::string& path, int64_t& count, uint64_t& totalSize);
int GetArchiveSetSize(const std::string& path, uint64_t& totalSize);
