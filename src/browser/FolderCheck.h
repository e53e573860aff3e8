#pragma once

#include "browser/FolderRows.h"

#include <cstddef>
#include <cstdint>
#include <string>

// The periodic check of the folder shown: when to look again and whether what is on disk differs
// from the list, compared by counts, the summed size and the summed name lengths only.
namespace browser {

// The check of the folder last looked at.
struct FolderCheckMemory {
    std::string path; // the location text
    uint64_t size = 0;
    uint64_t nameBytes = 0;
};

inline constexpr int kFolderCheckOff = 0;

// The interval for a listing of rows grid rows (header included): 1000 ms (2000 ms on a network
// file system), doubled above 4096 rows, eight times above 8192, off above 16384. A flat view or
// search result waits at least ten times its last scan (lastScanMs).
int FolderCheckIntervalMs(size_t rows, bool networkPath, bool flat, int64_t lastScanMs);

// Whether the folder must be listed again: by the count against the rows shown (an empty folder
// shows one empty row), then, when location was also the last folder checked, by the summed size
// (when it was not 0) or else by the summed name lengths. The memory takes the new figures.
bool FolderCheckNeedsReload(const FolderCheckFigures& figures, size_t rows, bool firstRowHasName,
                            const std::string& location, FolderCheckMemory& memory);

} // namespace browser
