#pragma once

#include "extract/EntryNameCheck.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// What a zpaq archive's own index tells of the fragments its files are made of: the size of each
// and whether it holds nothing but zeros. zpaq seeks past fragments of zeros as it writes, so a
// file's runs of zeros take no room: from these, what the files of a run take on disk is known
// before it starts. Its listing alone cannot tell (it gives sizes and,
// with "-summary -1", the numbers of the fragments), nor can an archive whose index is encrypted.
namespace extract {

// The fragments by their numbers, from 1 on: each one's size, kZpaqZeroFragment added for one
// that holds zeros only, kZpaqBlockStart for the first of a data block.
struct ZpaqFragmentTable {
    std::vector<uint32_t> fragments{0};
};
inline constexpr uint32_t kZpaqZeroFragment = 0x80000000u;
inline constexpr uint32_t kZpaqBlockStart = 0x40000000u;
inline constexpr uint32_t kZpaqFragmentSize = kZpaqBlockStart - 1;

// Reads the table from the fragment blocks ("h") of every whole version of the zpaq archive at
// path, stepping over the data between them. None where the archive is not of zpaq's journaling
// form, is encrypted, keeps its fragment blocks in any other form than stored, or is damaged on
// the way.
std::optional<ZpaqFragmentTable> ReadZpaqFragmentTable(const std::string& path);

// The numbers of the fragments each entry is made of ("4-9 2 2 10-17"; "" for none), in the
// order of entries, read from zpaq's listing "l -summary -1" of the same archive with the same
// switches as the listing that gave entries: it names every entry as that one does, its
// fragments after it. None where the two do not match entry by entry.
std::optional<std::vector<std::string>>
ZpaqFragmentNumbers(const std::string& summaryListing, const std::vector<ListedEntry>& entries);

// The bytes the files among entries take on a disk of blockSize-byte blocks once zpaq has written
// them. zpaq writes a file's fragments that follow each other in one data block (numbers in a
// row) at once, and passes by such a run that holds zeros only, but a file's last: the blocks of
// the disk those writes fill. Folders, the records of deletions and the lines that open a version
// are no files. None where a fragment is not in the table, or a file's fragments do not add up to
// its listed size.
std::optional<uint64_t> ZpaqFileBytesOnDisk(const std::vector<ListedEntry>& entries,
                                            const std::vector<std::string>& fragmentNumbers,
                                            const ZpaqFragmentTable& table, uint64_t blockSize);

} // namespace extract
