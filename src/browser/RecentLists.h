#pragma once

#include "util/RecentSlots.h"
#include "util/StringGrid.h"

#include <functional>
#include <string>

// The recent archives and folders: eight slots each, newest first, kept in conf.txt.
namespace browser {

// False for a text that cannot live on one line of conf.txt (it holds CR or LF) and for the empty
// text: such a location never enters a recent list or the bookmarks.
bool FitsOnOneLine(const std::string& text);

// Moves path to the top of the list; false, and nothing changes, when path cannot be kept.
bool AddRecentEntry(RecentSlots& entries, const std::string& path);

// Keeps the entries for which exists is true, in their order, from slot 1; the other slots end
// empty.
void KeepRecentEntries(RecentSlots& entries, const std::function<bool(const std::string&)>& exists);
// Archives that are still files, and folders that still exist.
void PurgeMissingRecentArchives(RecentSlots& archives);
void PurgeMissingRecentFolders(RecentSlots& folders);

// The location the end of a session leaves for the next start: a path whose name holds a line
// break cannot be a line of conf.txt, so the folder holding that name stands for it.
std::string StorableLastLocation(const std::string& location);

// The folder an opened archive adds to the recent folders: its path up to the last "/".
std::string FolderOfRecentArchive(const std::string& archivePath);

// The grid of the recent items: column 0 the kind (empty for a folder, " " for an archive),
// column 1 the path; columns 2 to 4 hold nothing.
constexpr size_t kRecentGridColumns = 5;
StringGrid MakeRecentGrid();
// The non-empty folder slots, then the non-empty archive slots, in slot order (at most 17 rows
// with the header).
void FillRecentGrid(StringGrid& grid, const RecentSlots& folders, const RecentSlots& archives);

// Removes target from both lists (every slot equal to it), then purges both lists.
void RemoveRecentEntry(RecentSlots& archives, RecentSlots& folders, const std::string& target);

} // namespace browser
