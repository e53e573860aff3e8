/*
 * Chooses the delay between checks of the shown folder and compares fresh figures with the rows
 * and the last check. The caller keeps the FolderCheckMemory between calls.
 */
#include "browser/FolderCheck.h"

#include <algorithm>

namespace browser {

int FolderCheckIntervalMs(size_t rows, bool networkPath, bool flat, int64_t lastScanMs) {
    int interval = networkPath ? 2000 : 1000;
    if (rows > 4096) interval *= 2;
    // The factors multiply: 10000 local rows give 1000 * 2 * 4 = 8000 ms.
    if (rows > 8192) interval *= 4;
    if (rows > 16384) return kFolderCheckOff;
    // A whole tree is scanned on every tick: never spend more than a tenth of the time on it.
    if (flat && lastScanMs > 0) interval = int(std::max<int64_t>(interval, lastScanMs * 10));
    return interval;
}

bool FolderCheckNeedsReload(const FolderCheckFigures& figures, size_t rows, bool firstRowHasName,
                            const std::string& location, FolderCheckMemory& memory) {
    // rows includes the header, and an empty folder also shows two rows, so the name of row 1
    // separates zero items from one.
    bool reload = false;
    if (figures.count == 0)
        reload = firstRowHasName;
    else if (figures.count == 1)
        reload = rows != 2 || !firstRowHasName;
    else
        reload = figures.count + 1 != rows;
    if (!reload && location == memory.path) {
        if (memory.size != 0 && memory.size != figures.size)
            reload = true;
        else
            reload = memory.nameBytes != figures.nameBytes;
    }
    // Stored even when a reload is due, so the next check compares with what was just seen.
    memory.size = figures.size;
    memory.nameBytes = figures.nameBytes;
    memory.path = location;
    return reload;
}

} // namespace browser
