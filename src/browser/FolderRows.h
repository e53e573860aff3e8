#pragma once

#include "listing/ListingGrid.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace browser {

// What a folder listing asks of the scan.
struct FolderScanRequest {
    std::string folder; // ends with "/"
    std::string mask = "*";
    bool flat = false; // every level below the folder, never through a link
    bool includeHidden = false;
    bool smartSorting = true;
    std::string folderKeyPrefix = "1";
    std::string fileKeyPrefix = "2";
    const std::atomic<bool>* cancel = nullptr; // checked between items
};

struct FolderScanTotals {
    uint64_t dirs = 0;
    uint64_t files = 0;
    uint64_t size = 0; // saturates instead of overflowing
    bool cancelled = false;
};

// "+" for an archive, "." for a program, installer or document container that can be browsed as
// an archive, empty for anything else.
std::string ArchiveFlagOf(const std::string& path);

// "yyyy-mm-dd hh:mm:ss" in local time.
std::string FormatModifiedTime(int64_t secondsSinceEpoch);

// The name key of column 13: the folder or file prefix and the name's sort key.
std::string FolderRowNameKey(const FolderScanRequest& request, const std::string& name,
                             bool folder);

// Lists the folder into the grid, one row per item from row 1 on (the grid is cleared to its
// header first). A link to a folder is a folder row; a folder that cannot be read gives no rows.
// The grid always ends with at least one item row, an empty one when nothing was found.
FolderScanTotals FillFolderRows(listing::ListingGrid& grid, const FolderScanRequest& request);

// What the folder check compares with the list shown: the items a listing of request would show,
// their summed size and the summed length of their names. complete is false when cancelled.
struct FolderCheckFigures {
    uint64_t count = 0;
    uint64_t size = 0;
    uint64_t nameBytes = 0;
    bool complete = true;
};
FolderCheckFigures CountFolderCheckFigures(const FolderScanRequest& request);

// The number key of a size: digit count of the length, the length, the digits.
std::string SizeSortKey(uint64_t size);

} // namespace browser
