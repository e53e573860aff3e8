#pragma once

#include "platform/FolderListing.h"
#include "util/SizeFormatting.h" // attribute bits

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

// Folder enumeration for the whole program: recursive scans into the parallel found lists, totals,
// small tests on a folder's content, moving a folder's content, and the search for a folder link
// in a target tree. Folder texts end with "/". Nothing here shows a message or throws.
//
// Items of a folder come sorted by name with case folded (then by bytes), so lists do not depend
// on the order in which the file system happens to store names. Symbolic links are listed as items
// of their own (reparse-point bit, never the directory bit) and are never descended into: a link
// to an ancestor cannot make a scan endless, and no caller can treat a link as a folder to empty.

using TFoundList = std::vector<std::string>;
using TFoundListSizes = std::vector<uint64_t>;
using TFoundListAges = std::vector<uint32_t>; // packed MS-DOS date and time, local time
using TFoundListAttrib = std::vector<uint32_t>;

// Entry i of the five lists describes the same item.
struct FoundLists {
    TFoundList Names; // full path; a folder's ends with "/"
    TFoundListSizes Sizes;
    TFoundListAges Ages;
    TFoundListAttrib Attribs;
    TFoundList Letters; // AttributesToLetters of Attribs
};

// Program-wide scan state: the copy of "[show hidden files and folders in the filesystem]".
// 0 leaves hidden items (dot names) out of every listing and count; it is 0 until the
// configuration is applied.
struct FolderScanSettings {
    uint8_t IncludeHiddenItems = 0;
    // Set by another thread to end a recursive scan at its next folder; none: scans run to the end.
    const std::atomic<bool>* stop = nullptr;
};

// The attribute bits of an item; R only when the item was listed with its write access checked.
uint32_t ItemAttributes(const platform::ItemInfo& item);
// The attribute filter of an enumeration: an item is delivered when none of its hidden, system,
// volume and folder bits lies outside the requested set (kAttrAll lets everything through).
bool IsDeliveredByAttributes(uint32_t itemBits, uint32_t requested);

// True when name matches a mask of "*" and "?" wildcards, ASCII case folded; "*.*" matches all.
bool MatchesFileMask(const std::string& name, const std::string& mask);

// Packs a time (seconds since the epoch) as local MS-DOS date and time; years outside 1980 to 2107
// are held at the nearest end of that range.
uint32_t PackDosDateTime(int64_t secondsSinceEpoch);

void FindFolderDetails(const FolderScanSettings& settings, const std::string& folder,
                       const std::string& mask, uint32_t attributes, bool recurse, int64_t& count,
                       int64_t& folders, FoundLists& lists);
void ScanFolderList(const FolderScanSettings& settings, std::string folder, const std::string& mask,
                    uint32_t attributes, bool recurse, bool countRoot, int64_t& count,
                    int64_t& folders, FoundLists& lists);
void ScanFolderTotals(const FolderScanSettings& settings, const std::string& folder,
                      const std::string& mask, uint32_t attributes, bool recurse, bool countRoot,
                      int64_t& count, int64_t& folders, uint64_t& totalSize);
// Entry 0 describes path itself; a real folder is followed by everything below it.
void ExpandPathList(const FolderScanSettings& settings, const std::string& path, FoundLists& lists,
                    int64_t& count);
// The counters are added to, not reset.
void CountFolderTotals(const FolderScanSettings& settings, const std::string& folder,
                       const std::string& mask, uint32_t attributes, bool recurse, int64_t& items,
                       int64_t& folders, uint64_t& totalSize);
void CountFolderTotalsWithNames(const FolderScanSettings& settings, const std::string& folder,
                                const std::string& mask, uint32_t attributes, bool recurse,
                                int64_t& items, int64_t& folders, uint64_t& totalSize,
                                std::string& names);

bool GetSingleSubfolder(const std::string& folder, std::string& name);
bool GetSingleItem(const std::string& folder, std::string& name);
// A folder that cannot be read counts as empty.
bool IsFolderEmpty(const std::string& folder);

// -1 a name already exists in target or a move failed, 0 moved, 1 moved but source (mode 1) could
// not be removed. Nothing is ever replaced.
int MoveFolderItems(const std::string& source, const std::string& target, int mode);

// 0 and the size of a file (of what a link points to); -1 and size untouched for a folder or a
// missing path.
int GetFileSizeOrFail(const std::string& path, uint64_t& size);

// Sets found when target holds a folder link or a mount point where the source tree has a folder:
// moving a tree there would write somewhere else. The top call passes folder = base = the source.
void FindFolderJunction(const std::string& folder, const std::string& base,
                        const std::string& relative, const std::string& target, bool& found);
