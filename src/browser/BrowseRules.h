#pragma once

#include "listing/ListingGrid.h"

#include <cstdint>
#include <optional>
#include <string>

namespace browser {

// The folder text with its trailing "/" (an empty text stays empty).
std::string WithTrailingSeparator(std::string path);

// Where the walk up from a folder that does not exist goes next: its parent, or nothing when the
// walk must end in the computer view (an empty or relative path, or one without a parent). The
// walk stops at "/".
std::optional<std::string> ParentForMissingFolder(const std::string& path);

// The scan mask of the include filter: "*" for an empty filter, "*FILTER*" in simple search mode.
std::string ScanMask(const std::string& filter, bool simpleSearch);

// The row a remembered path leads back to: the first row whose full path is the path or one of
// its ancestors. A trailing "/" of the remembered path is removed from it. 0 when none.
size_t MatchRememberedRow(const listing::ListingGrid& grid, std::string& remembered);

// Marks the row of the folder that was left (previousFolder or its ancestor on the way) and makes
// it current; every other mark is cleared. Returns the row, 0 when none matched.
size_t MarkPreviousFolderRow(listing::ListingGrid& grid, std::string& previousFolder);

// Column 16 := "0" on every row.
void ResetListingMarks(listing::ListingGrid& grid);

// What tells an unchanged folder shown again: location, filter, mode, summary, view and sizes.
std::string MakeListingIdentity(const std::string& location, const std::string& filter,
                                const std::string& modeLabel, const std::string& summary,
                                int viewStyle, int largeIconSize, int smallIconSize);

} // namespace browser

namespace browser {

// Deletes a preview folder of the previous archive: only a non-empty, absolute path inside the
// private work folder, without "..", that is a real folder (never a link). True when deleted.
bool DeletePreviewFolder(const std::string& path, const std::string& workFolder);

} // namespace browser
