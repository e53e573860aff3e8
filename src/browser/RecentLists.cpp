/*
 * Keeps the recent archives and folders in fixed slots and lays them out as grid rows. New paths
 * enter through the one-line check, and purging closes the gaps left by entries that are gone.
 * Removal clears the matching slots and then purges both lists. Empty slots count as unused
 * throughout.
 */
#include "browser/RecentLists.h"

#include "platform/FileSystem.h"
#include "util/PathTextHelpers.h"

namespace browser {

bool FitsOnOneLine(const std::string& text) {
    return !text.empty() && text.find_first_of("\r\n") == std::string::npos;
}

std::string StorableLastLocation(const std::string& location) {
    const size_t lineBreak = location.find_first_of("\r\n");
    if (lineBreak == std::string::npos) return location;
    // Searching back from the first line break finds the "/" before the broken name: "/a/b\nc/d"
    // gives "/a/". The rest of the path is dropped, so the result holds no break; without such a
    // "/" it is empty.
    const size_t slash = location.rfind('/', lineBreak);
    return slash == std::string::npos ? std::string() : location.substr(0, slash + 1);
}

bool AddRecentEntry(RecentSlots& entries, const std::string& path) {
    if (!FitsOnOneLine(path)) return false;
    MoveToTopOfRecent(entries, path);
    return true;
}

void KeepRecentEntries(RecentSlots& entries,
                       const std::function<bool(const std::string&)>& exists) {
    // The survivors are gathered in a fresh set of slots, so unused ones end empty and order is
    // kept. The test is not called for empty slots.
    RecentSlots kept;
    size_t next = 0;
    for (const std::string& entry : entries)
        if (!entry.empty() && exists(entry)) kept[next++] = entry;
    entries = kept;
}

void PurgeMissingRecentArchives(RecentSlots& archives) {
    KeepRecentEntries(archives, [](const std::string& path) { return platform::IsFile(path); });
}

void PurgeMissingRecentFolders(RecentSlots& folders) {
    KeepRecentEntries(folders, [](const std::string& path) { return DirExistsLoose(path); });
}

std::string FolderOfRecentArchive(const std::string& archivePath) {
    return PathBeforeDelimiter(archivePath);
}

StringGrid MakeRecentGrid() {
    return StringGrid(kRecentGridColumns);
}

void FillRecentGrid(StringGrid& grid, const RecentSlots& folders, const RecentSlots& archives) {
    grid.SetRowCount(1);
    auto append = [&grid](const char* kind, const std::string& path) {
        // The old row count is the index of the new row, so it must be read before the grid grows.
        // Cell takes the column first here, unlike the listing grid's Cell in the export.
        const size_t row = grid.RowCount();
        grid.SetRowCount(row + 1);
        grid.Cell(0, row) = kind;
        grid.Cell(1, row) = path;
        for (size_t column = 2; column < grid.ColumnCount(); ++column)
            grid.Cell(column, row).clear();
    };
    for (const std::string& folder : folders)
        if (!folder.empty()) append("", folder);
    for (const std::string& archive : archives)
        if (!archive.empty()) append(" ", archive);
    // A selection past the end moves to the last row: with three data rows, row 9 becomes 3. The
    // next line then moves it off the header if there is data.
    if (grid.Row >= grid.RowCount()) grid.Row = grid.RowCount() - 1;
    if (grid.Row == 0 && grid.HasDataRow()) grid.Row = 1;
}

// The target must not refer to a slot of either list, since clearing that slot would empty the
// target in the middle of the loop. The purges close the gaps, but also drop other entries that no
// longer exist.
void RemoveRecentEntry(RecentSlots& archives, RecentSlots& folders, const std::string& target) {
    for (RecentSlots* entries : {&archives, &folders})
        for (std::string& entry : *entries)
            if (entry == target) entry.clear();
    PurgeMissingRecentArchives(archives);
    PurgeMissingRecentFolders(folders);
}

} // namespace browser
