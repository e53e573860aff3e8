/*
 * Keeps the bookmark list as rows of a StringGrid, where data starts at row 1. Mode, path, include
 * and exclude together identify a bookmark. A new one is resolved to a Location by
 * ResolveBookmarkTarget and then stored by AppendBookmark, which refuses duplicates.
 * RecordBookmarkUse writes a sort key beside each use count, and SortBookmarks relies on that key.
 * Appending and sorting both set the marker column anew through MarkBookmarkRow.
 */
#include "browser/BookmarkRules.h"

#include "browser/RecentLists.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace browser {

namespace {

char UpperAscii(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool IsDataRow(const StringGrid& grid, size_t row) {
    return row >= 1 && row < grid.RowCount();
}

} // namespace

std::string BookmarkCountKey(const std::string& count) {
    // Puts the number of digits in front so that text order follows number order: "9" becomes "19"
    // and "10" becomes "210", whereas plain "10" would sort before "9". This holds for counts of
    // up to nine digits.
    return count.empty() ? std::string() : std::to_string(count.size()) + count;
}

Location BookmarkLocation(const StringGrid& grid, size_t row) {
    return {grid.Cell(kBookmarkMode, row), grid.Cell(kBookmarkPath, row),
            grid.Cell(kBookmarkInclude, row), grid.Cell(kBookmarkExclude, row)};
}

// All four fields must agree, so the same path with another include filter is a separate bookmark.
bool FindBookmark(const StringGrid& grid, const Location& location) {
    for (size_t row = 1; row < grid.RowCount(); ++row)
        if (BookmarkLocation(grid, row) == location) return true;
    return false;
}

std::optional<Location> ResolveBookmarkTarget(const std::string& target,
                                              const BookmarkSources& sources,
                                              const std::string& computerRoot,
                                              std::string* unstorable) {
    // The default for a plain path: browsing mode, everything included, nothing excluded. The star
    // words below replace either the whole location or just its path.
    Location location{sources.browsingLabel, target, "*", ""};
    if (target == "*browser" || target == "*current") {
        location = sources.current;
    } else if (target == "*browsercontext") {
        if (sources.markedItem.empty())
            location = sources.current;
        else
            location.path = sources.markedItem;
    } else if (target == "*layout") {
        location.path = sources.layoutItem;
    } else if (target == "*history") {
        if (!sources.historyRow) return std::nullopt;
        location = *sources.historyRow;
    } else if (target == "*recent") {
        location.path = sources.recentItem;
    }
    // This test also protects the back() call further down, which is undefined on an empty string.
    if (location.path.empty()) return std::nullopt;
    for (const std::string* text :
         {&location.path, &location.modeLabel, &location.include, &location.exclude})
        if (text->find_first_of("\r\n") != std::string::npos) {
            // Hands back the offending text, so a caller can tell this refusal from the case where
            // there was nothing to bookmark.
            if (unstorable != nullptr) *unstorable = *text;
            return std::nullopt;
        }
    // Existing folders get a trailing "/", so the same folder given with and without it compares
    // equal in FindBookmark. The computer root is kept as it stands.
    if (location.path != computerRoot && location.path.back() != '/' &&
        DirExistsLoose(location.path))
        location.path += '/';
    return location;
}

size_t AppendBookmark(StringGrid& grid, const Location& location, const std::string& name,
                      const std::string& addedTime) {
    // 0 reports a duplicate; the grid is unchanged then.
    if (FindBookmark(grid, location)) return 0;
    const size_t row = grid.RowCount();
    grid.SetRowCount(row + 1);
    grid.Cell(kBookmarkMode, row) = location.modeLabel;
    grid.Cell(kBookmarkPath, row) = location.path;
    grid.Cell(kBookmarkName, row) = name;
    grid.Cell(kBookmarkInclude, row) = location.include;
    grid.Cell(kBookmarkExclude, row) = location.exclude;
    grid.Cell(kBookmarkAdded, row) = addedTime;
    MarkBookmarkRow(grid, row);
    return row;
}

// Leaves at most one row marked "1" and writes "0" to the other data rows; a row number outside
// the data clears every mark.
void MarkBookmarkRow(StringGrid& grid, size_t row) {
    for (size_t r = 1; r < grid.RowCount(); ++r)
        grid.Cell(kBookmarkMarker, r).assign(1, r == row ? '1' : '0');
}

void RecordBookmarkUse(StringGrid& grid, size_t row, bool historyOn, const std::string& now) {
    if (!IsDataRow(grid, row)) return;
    // A reference into the grid, so assigning to it updates the cell; the count key at the end is
    // built from the new value.
    std::string& used = grid.Cell(kBookmarkUsed, row);
    // With history off, the row's earlier usage data is wiped, not just left unchanged.
    if (!historyOn) {
        used.clear();
        grid.Cell(kBookmarkLastUsed, row).clear();
        grid.Cell(kBookmarkCountKey, row).clear();
        return;
    }
    // Text that doesn't parse, a negative count and INT32_MAX all restart at "1"; the last would
    // otherwise overflow on + 1.
    int32_t count = 0;
    used = ParseDecimalInt(used, count) && count >= 0 && count < INT32_MAX
               ? std::to_string(count + 1)
               : "1";
    grid.Cell(kBookmarkLastUsed, row) = now;
    grid.Cell(kBookmarkCountKey, row) = BookmarkCountKey(used);
}

void SortBookmarks(StringGrid& grid, size_t column, bool descending, const TextCompare& compare) {
    if (!grid.HasDataRow()) return;
    const size_t key = column == kBookmarkUsed ? kBookmarkCountKey : column;
    std::vector<std::vector<std::string>> rows;
    for (size_t r = 1; r < grid.RowCount(); ++r) {
        std::vector<std::string> cells;
        for (size_t c = 0; c < grid.ColumnCount(); ++c)
            cells.push_back(grid.Cell(c, r));
        rows.push_back(std::move(cells));
    }
    // Both directions use a strict comparison, as std::stable_sort requires, so rows with equal
    // keys keep their order even when descending.
    std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
        const int order = compare(a[key], b[key]);
        return descending ? order > 0 : order < 0;
    });
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < grid.ColumnCount(); ++c)
            grid.Cell(c, r + 1) = rows[r][c];
    // The marker cells travelled with their rows, so the mark is set again; the selection goes to
    // the first row and does not follow the bookmark selected before.
    MarkBookmarkRow(grid, 1);
    grid.Row = 1;
}

size_t BookmarkTypeAheadRow(const StringGrid& grid, char key) {
    if (!grid.HasDataRow()) return 0;
    const char wanted = UpperAscii(key);
    const size_t last = grid.RowCount() - 1;
    // Row may lie past the end of the data, so it is limited to the last row.
    const size_t current = std::min(grid.Row, last);
    for (size_t step = 1; step <= last; ++step) {
        // Starts below the current row and wraps within 1..last: with last 5, current 2 gives 3,
        // 4, 5, 1, 2 and current 5 starts at 1. The current row is tried last, so repeated keys
        // cycle through the matches.
        const size_t row = (current + step - 1) % last + 1;
        const std::string& name = grid.Cell(kBookmarkName, row);
        if (!name.empty() && UpperAscii(name[0]) == wanted) return row;
    }
    return 0;
}

void MoveBookmarkRow(StringGrid& grid, size_t from, size_t to) {
    if (!IsDataRow(grid, from) || !IsDataRow(grid, to) || from == to) return;
    std::vector<std::string> moved;
    for (size_t c = 0; c < grid.ColumnCount(); ++c)
        moved.push_back(grid.Cell(c, from));
    // Rows between the two places shift by one towards from. Moving 2 to 4 copies row 3 into 2 and
    // row 4 into 3, then puts the saved row into 4. For an upward move size_t(-1) wraps, which
    // makes the addition a step down.
    const int step = to > from ? 1 : -1;
    for (size_t r = from; r != to; r += size_t(step))
        for (size_t c = 0; c < grid.ColumnCount(); ++c)
            grid.Cell(c, r) = grid.Cell(c, r + size_t(step));
    for (size_t c = 0; c < grid.ColumnCount(); ++c)
        grid.Cell(c, to) = moved[c];
}

std::string BookmarkFolder(const std::string& path) {
    // A path ending in "/" is a folder already and is its own answer.
    if (!path.empty() && path.back() == '/') return path;
    return PathBeforeDelimiter(path);
}

std::array<BookmarkMenuItem, kBookmarkMenuItems> BookmarkMenuItems(const StringGrid& grid) {
    std::array<BookmarkMenuItem, kBookmarkMenuItems> items;
    // Slot k - 1 mirrors row k; slots without a row stay as they were constructed.
    for (size_t k = 1; k <= kBookmarkMenuItems && k < grid.RowCount(); ++k) {
        BookmarkMenuItem& item = items[k - 1];
        item.exists = true;
        item.name = grid.Cell(kBookmarkName, k);
        item.path = grid.Cell(kBookmarkPath, k);
        item.folder = BookmarkFolder(item.path);
    }
    return items;
}

} // namespace browser
