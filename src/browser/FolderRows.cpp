/*
 * Scans a folder, or a whole tree in flat mode, either to fill the listing grid or to sum up
 * figures for the periodic check. Both jobs go through WalkListedItems, so hidden items, the mask
 * and links are treated alike; if the two differed, the check would see changes that are not
 * there. FillFolderRows hands the grid to a FolderFiller, which adds a row per visited item and
 * gathers the totals.
 */
#include "browser/FolderRows.h"

#include "listing/SortKeys.h"
#include "platform/FolderListing.h"
#include "util/ArchiveTypes.h"
#include "util/FolderScan.h"
#include "util/SizeFormatting.h"

#include <cstdio>
#include <vector>

namespace browser {

using listing::ListingRow;
using platform::ItemInfo;
using platform::ItemKind;
namespace column = listing::column;

std::string ArchiveFlagOf(const std::string& path) {
    const int code = GetArchiveTypeCode(path);
    if (code >= 500 && code <= 503) return ".";
    if (code >= 0) return "+";
    return {};
}

// Zero-padded fields from year down to second make the text order of four-digit years the same as
// their time order.
std::string FormatModifiedTime(int64_t secondsSinceEpoch) {
    const platform::LocalTimeParts t = platform::LocalTimeOf(secondsSinceEpoch);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day,
                  t.hour, t.minute, t.second);
    return text;
}

// The prefix comes before the name key, so with the defaults "1" and "2" folders sort ahead of
// files whatever their names.
std::string FolderRowNameKey(const FolderScanRequest& request, const std::string& name,
                             bool folder) {
    return (folder ? request.folderKeyPrefix : request.fileKeyPrefix) +
           listing::MakeNameSortKey(name, request.smartSorting);
}

std::string SizeSortKey(uint64_t size) {
    return listing::NumericSortKey(std::to_string(size));
}

namespace {

// Decides how an item is shown and counted, not whether it is entered: the walk descends on
// ItemKind::Folder alone, which keeps link cycles out of flat views.
bool IsFolderItem(const ItemInfo& item) {
    return item.kind == ItemKind::Folder ||
           (item.kind == ItemKind::Link && item.targetKind == ItemKind::Folder);
}

// Calls visit(folder, item, isFolder) for every item a folder listing shows, in its order: flat
// views enter every real folder whatever the mask, links are never entered. False when cancelled.
template <class Visit>
bool WalkListedItems(const FolderScanRequest& request, bool checkWritable, Visit&& visit) {
    // Used as a stack instead of recursion: a folder's own items are all visited before its
    // subfolders, and the subfolder found last is entered first.
    std::vector<std::string> pending{request.folder};
    while (!pending.empty()) {
        std::string folder = std::move(pending.back());
        pending.pop_back();
        auto items = platform::ListFolder(folder, {.checkWritable = checkWritable});
        // A folder that cannot be listed is passed over and the walk still counts as complete.
        if (!items) continue;
        for (const ItemInfo& item : *items) {
            // Relaxed order is enough for a lone stop flag. Rows added before the stop remain in
            // the grid.
            if (request.cancel && request.cancel->load(std::memory_order_relaxed)) return false;
            // Placed before the push, so a flat view does not enter hidden folders either.
            if (!request.includeHidden && !item.name.empty() && item.name.front() == '.') continue;
            // Placed before the mask test: with "*.txt" the folder "docs" gets no row, yet its
            // text files are found. The "/" is needed because names are appended directly to the
            // folder.
            if (request.flat && item.kind == ItemKind::Folder)
                pending.push_back(folder + item.name + "/");
            if (!MatchesFileMask(item.name, request.mask)) continue;
            visit(folder, item, IsFolderItem(item));
        }
    }
    return true;
}

uint64_t ListedSizeOf(const ItemInfo& item, bool isFolder) {
    if (isFolder) return 0;
    return item.kind == ItemKind::Link ? item.targetSize : item.size;
}

// Good for one Run, since totals_ is never reset. The grid and the request are held by reference
// and must outlive it.
class FolderFiller {
public:
    FolderFiller(listing::ListingGrid& grid, const FolderScanRequest& request)
        : grid_(grid), request_(request) {}

    FolderScanTotals Run() {
        totals_.cancelled = !WalkListedItems(
            request_, true, [this](const std::string& folder, const ItemInfo& item, bool isFolder) {
                AddRow(folder, item, isFolder);
            });
        return totals_;
    }

private:
    void AddRow(const std::string& folder, const ItemInfo& item, bool isFolder) {
        path_.assign(folder).append(item.name);
        const size_t row = grid_.AppendRow();
        ListingRow& record = grid_.Row(row);
        listing::TextStore& store = grid_.Store();
        record.path = store.Store(path_);
        record.flags |= ListingRow::kBackslashInName;
        record.nameKey = store.Store(FolderRowNameKey(request_, item.name, isFolder));
        record.modified = store.Store(FormatModifiedTime(item.modifiedSeconds));
        uint32_t bits = ItemAttributes(item);
        // Set here as well so that a link to a folder carries the directory letter.
        if (isFolder) bits |= kAttrDirectory;
        record.attributes = store.Pool(AttributesToLetters(bits));
        grid_.SetCell(row, column::kSelection, "0");
        uint64_t size = 0;
        if (isFolder) {
            record.flags |= ListingRow::kFolder;
            ++totals_.dirs;
        } else {
            size = ListedSizeOf(item, false);
            ++totals_.files;
            // An unsigned sum that wraps comes out smaller than before, and the total is then
            // pinned to the maximum. Further files cannot lower it: maximum + 5 wraps to 4 and is
            // pinned again.
            totals_.size = totals_.size + size < totals_.size ? UINT64_MAX : totals_.size + size;
        }
        grid_.SetSizeNumber(row, column::kSize, size);
        const std::string flag = ArchiveFlagOf(path_);
        if (!flag.empty()) {
            // The packed column has no packed size in a folder view and carries the archive flag
            // instead; BuildHoverText turns "+" and "." into words.
            grid_.SetSizeText(row, column::kPacked, flag);
            grid_.SetCell(row, column::kPackedKey, flag);
        }
    }

    listing::ListingGrid& grid_;
    const FolderScanRequest& request_;
    FolderScanTotals totals_;
    std::string path_;
};

} // namespace

// The write check is switched off because no figure uses it. The sums need no saturation, as they
// are compared only for equality with those of an earlier check.
FolderCheckFigures CountFolderCheckFigures(const FolderScanRequest& request) {
    FolderCheckFigures figures;
    figures.complete = WalkListedItems(
        request, false, [&figures](const std::string&, const ItemInfo& item, bool isFolder) {
            ++figures.count;
            figures.size += ListedSizeOf(item, isFolder);
            figures.nameBytes += item.name.size();
        });
    return figures;
}

FolderScanTotals FillFolderRows(listing::ListingGrid& grid, const FolderScanRequest& request) {
    // Keeps the header row and drops the old items.
    grid.SetRowCount(1);
    FolderScanTotals totals = FolderFiller(grid, request).Run();
    // FolderCheckNeedsReload counts on this empty row: no items and a nameless row 1 mean nothing
    // changed.
    if (grid.RowCount() < 2) grid.SetRowCount(2);
    return totals;
}

} // namespace browser
