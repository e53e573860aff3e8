/*
 * Answers path questions while the browser moves between folders: where to go when a folder is
 * missing, what to scan for, which row the folder just left sits on. On a filled grid,
 * MarkPreviousFolderRow first clears the marks and then sets at most one, found by
 * MatchRememberedRow. Paths are compared as plain text; only DeletePreviewFolder asks the file
 * system and changes it.
 */
#include "browser/BrowseRules.h"

namespace browser {

namespace column = listing::column;
using listing::ListingRow;

std::string WithTrailingSeparator(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// Each step strips the trailing separators and cuts after the last "/" that is left, so "/a/b/"
// gives "/a/", then "/", then nothing. The leading "/" checked first guarantees that rfind finds
// one.
std::optional<std::string> ParentForMissingFolder(const std::string& path) {
    if (path.empty() || path.front() != '/') return std::nullopt;
    std::string folder = path;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder == "/") return std::nullopt;
    const size_t slash = folder.rfind('/');
    return folder.substr(0, slash + 1);
}

std::string ScanMask(const std::string& filter, bool simpleSearch) {
    const std::string text = filter.empty() ? "*" : filter;
    return simpleSearch ? "*" + text + "*" : text;
}

size_t MatchRememberedRow(const listing::ListingGrid& grid, std::string& remembered) {
    if (remembered.size() > 1 && remembered.back() == '/') remembered.pop_back();
    if (remembered.empty()) return 0;
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        const std::string_view path = grid.Path(row);
        if (path.empty() || remembered.compare(0, path.size(), path) != 0) continue;
        // A prefix counts only when it ends at a separator: with "/a/bc" remembered, row "/a"
        // matches but row "/a/b" does not, because the next character is "c".
        if (remembered.size() == path.size() || remembered[path.size()] == '/') return row;
    }
    return 0;
}

void ResetListingMarks(listing::ListingGrid& grid) {
    for (size_t row = 1; row < grid.RowCount(); ++row) {
        ListingRow& record = grid.Row(row);
        const uint32_t mark = (record.flags >> ListingRow::kSelectionShift) & 3u;
        if (mark != 1) grid.SetCell(row, column::kSelection, "0");
    }
}

size_t MarkPreviousFolderRow(listing::ListingGrid& grid, std::string& previousFolder) {
    ResetListingMarks(grid);
    const size_t row = MatchRememberedRow(grid, previousFolder);
    if (row != 0) grid.SetCell(row, column::kSelection, "1");
    return row;
}

std::string MakeListingIdentity(const std::string& location, const std::string& filter,
                                const std::string& modeLabel, const std::string& summary,
                                int viewStyle, int largeIconSize, int smallIconSize) {
    return location + filter + modeLabel + summary + std::to_string(viewStyle) +
           std::to_string(largeIconSize) + std::to_string(smallIconSize);
}

} // namespace browser

#include "platform/FolderListing.h"
#include "platform/FolderTreeRemoval.h"

namespace browser {

bool DeletePreviewFolder(const std::string& path, const std::string& workFolder) {
    if (path.empty() || path.front() != '/' || workFolder.empty() || workFolder.front() != '/')
        return false;
    const std::string base = WithTrailingSeparator(workFolder);
    const std::string folder = WithTrailingSeparator(path);
    // Both texts end in "/", so a work folder "/w" does not take in "/w2", and the length test
    // refuses the work folder itself.
    if (folder.size() <= base.size() || folder.compare(0, base.size(), base) != 0) return false;
    // "/w/../x" would pass the prefix test above and still lead out of the work folder.
    if (folder.find("/../") != std::string::npos || folder.find("/./") != std::string::npos)
        return false;
    const auto item = platform::DescribeItem(path);
    if (!item || item->kind != platform::ItemKind::Folder) return false;
    return platform::RemoveFolderTree(path);
}

} // namespace browser
