/*
 * Shapes the rows of an archive view once the tool's listing is in the grid. MergeOmittedFolders
 * adds the folders an archive only implies, filters with the mask matcher, drops rows without a
 * name, totals the rest and sorts, changing the list grid and the listing state in place. Item
 * rows start at 1, so row 0 is passed over and 0 can mean "not found". The remaining functions
 * only read a grid or a setting to answer questions about the tree and a lone inner TAR.
 */
#include "listing/ArchiveViews.h"

#include "listing/ListingRows.h"
#include "listing/ListingSort.h"
#include "listing/SortKeys.h"
#include "util/ArchiveTypes.h"

#include <string_view>
#include <unordered_map>

namespace listing {

namespace {

char Fold(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

// Length of the set at mask[at] (at the "["), and whether c is in it; 0 when it is not closed.
size_t MatchSet(std::string_view mask, size_t at, char c, bool& matched) {
    size_t i = at + 1;
    bool negate = i < mask.size() && (mask[i] == '!' || mask[i] == '^');
    if (negate) ++i;
    bool found = false;
    bool first = true;
    for (; i < mask.size(); ++i) {
        // A "]" straight after "[", "[!" or "[^" is a member, not the end, so "[]a]" matches "]"
        // or "a".
        if (mask[i] == ']' && !first) {
            matched = found != negate;
            return i - at + 1;
        }
        first = false;
        char low = Fold(mask[i]);
        char high = low;
        // A "-" makes a range only when a character other than "]" follows it: "[a-]" holds just
        // "a" and "-".
        if (i + 2 < mask.size() && mask[i + 1] == '-' && mask[i + 2] != ']') {
            high = Fold(mask[i + 2]);
            i += 2;
        }
        char folded = Fold(c);
        if (folded >= low && folded <= high) found = true;
    }
    return 0;
}

// Closes the gaps in place and keeps the row order. The target never runs ahead of the row being
// read, so no unread row is overwritten. Rows before first stay as they are, and keep must have an
// entry for each row of the grid.
void CompactRows(ListingGrid& grid, size_t first, const std::vector<bool>& keep) {
    size_t to = first;
    for (size_t row = first; row < grid.RowCount(); ++row) {
        if (!keep[row]) continue;
        if (to != row) grid.CopyRowFrom(grid, row, to);
        ++to;
    }
    grid.SetRowCount(to);
}

std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        c = Fold(c);
    return out;
}

std::string_view WithoutLeadingSlash(std::string_view text) {
    if (!text.empty() && text.front() == '/') text.remove_prefix(1);
    return text;
}

} // namespace

// Greedy matching that remembers only the latest "*". On a mismatch that star takes one more
// character and matching resumes behind it. With "*b" on "abcb" the first "b" fits but leaves "cb"
// over, so the star grows to "abc" and the last "b" matches.
bool MatchesArchiveMask(std::string_view text, std::string_view mask) {
    size_t t = 0, m = 0;
    size_t starMask = std::string_view::npos, starText = 0;
    while (t < text.size()) {
        if (m < mask.size() && mask[m] == '*') {
            starMask = m++;
            starText = t;
            continue;
        }
        if (m < mask.size()) {
            bool matched = false;
            size_t length = 1;
            if (mask[m] == '?') {
                matched = true;
            } else if (mask[m] == '[' && (length = MatchSet(mask, m, text[t], matched)) != 0) {
            } else {
                // A "[" that is never closed made MatchSet return 0, so the length is set back to
                // 1 and the bracket is compared as an ordinary character.
                length = 1;
                matched = Fold(mask[m]) == Fold(text[t]);
            }
            if (matched) {
                m += length;
                ++t;
                continue;
            }
        }
        if (starMask == std::string_view::npos) return false;
        m = starMask + 1;
        t = ++starText;
    }
    // The text is used up, so what is left of the mask may only be stars, which match nothing.
    while (m < mask.size() && mask[m] == '*')
        ++m;
    return m == mask.size();
}

void MergeOmittedFolders(ListingTables& tables, ListingState& state, const ListingOptions& options,
                         const ViewFilters& filters) {
    ListingGrid& list = tables.StringGridList;
    const ListingGrid& omitted = tables.StringGridAddressOmittedFolders;
    size_t first;
    if (state.emptyListing) {
        list.SetRowCount(1);
        first = 1;
    } else {
        // Taken before the folders are appended: unless the tool listed everything, the filters
        // then touch only the appended rows.
        first = filters.listedWhole ? 1 : list.RowCount();
    }
    for (size_t row = 1; row < omitted.RowCount(); ++row)
        list.CopyRowFrom(omitted, row, list.AppendRow());

    std::vector<bool> keep(list.RowCount(), true);
    std::string level;
    if (!filters.search && !filters.include.empty())
        level = Lower(std::string_view(filters.include).substr(0, filters.include.size() - 1));
    for (size_t row = first; row < list.RowCount(); ++row) {
        std::string_view path = list.Path(row);
        if (filters.search)
            keep[row] = MatchesArchiveMask(path, filters.include);
        else if (!filters.include.empty())
            keep[row] = Lower(path).rfind(level, 0) == 0;
        if (keep[row] && !filters.exclude.empty()) {
            std::string_view exclude = filters.exclude;
            std::string_view tested = path;
            if (tested.find('/') != std::string_view::npos) {
                tested = WithoutLeadingSlash(tested);
                exclude = WithoutLeadingSlash(exclude);
            }
            if (MatchesArchiveMask(tested, exclude)) keep[row] = false;
        }
    }
    CompactRows(list, first, keep);

    size_t slash = filters.include.find_last_of('/');
    state.currentLevel =
        slash == std::string::npos ? std::string() : filters.include.substr(0, slash + 1);

    // Rows without a name go; the rest are counted and totalled.
    std::vector<bool> named(list.RowCount(), true);
    ListingTotals totals;
    for (size_t row = 1; row < list.RowCount(); ++row) {
        if (list.NamePart(row).empty()) {
            named[row] = false;
            continue;
        }
        if (list.IsFolderRow(row))
            ++totals.dirs;
        else
            ++totals.files;
        // A row whose size is not a number is still counted but adds nothing to that total.
        const ListingRow& record = list.Row(row);
        if (record.SizeStateOf(ListingRow::kSizeShift) == ListingRow::kSizeNumber)
            ListingTotals::AddValue(totals.size, record.size);
        if (record.SizeStateOf(ListingRow::kPackedShift) == ListingRow::kSizeNumber)
            ListingTotals::AddValue(totals.packed, record.packed);
    }
    CompactRows(list, 1, named);
    state.summaryText = MakeListingSummary(totals, options);
    // The tool listed nothing at this level, yet folders it implies are here: the level is not
    // empty, and nothing hints that the archive is.
    if (state.emptyListing && list.RowCount() > 1) state.ListingNotice.clear();

    if (state.FolderSizesReady) {
        const ListingGrid& content = tables.StringGridAddressAllFoldersContent;
        // The keys are views into the content grid's text, so that grid must not change while the
        // map is in use. When a path occurs twice, the later row wins.
        std::unordered_map<std::string_view, size_t> lastRowOf;
        for (size_t row = 1; row < content.RowCount(); ++row)
            lastRowOf[content.Path(row)] = row;
        for (size_t row = 1; row < list.RowCount(); ++row) {
            if (!list.IsFolderRow(row)) continue;
            auto found = lastRowOf.find(list.Path(row));
            if (found != lastRowOf.end())
                list.SetCell(row, column::kHash, content.Cell(found->second, column::kHash));
        }
    }
    // Sorting comes last, once the set of rows and their hash cells are final.
    ResortList(list, options.sortColumn, state);
}

size_t TreeSyncRowLimit(uint8_t speedOptimization) {
    switch (speedOptimization) {
    case 0:
        // No row count can exceed this value, so a plain comparison needs no special case for "no
        // limit".
        return SIZE_MAX;
    case 1:
        return 4096;
    case 2:
        return 3072;
    default:
        return 2048;
    }
}

// A linear, case-sensitive search in which the first matching row wins. One trailing slash is
// ignored on either side, so the empty level finds a row whose path is empty or "/".
size_t TreeRowOfLevel(const ListingGrid& allFolders, const std::string& level) {
    std::string_view wanted = level;
    if (!wanted.empty() && wanted.back() == '/') wanted.remove_suffix(1);
    for (size_t row = 1; row < allFolders.RowCount(); ++row) {
        std::string_view path = allFolders.Path(row);
        if (!path.empty() && path.back() == '/') path.remove_suffix(1);
        if (path == wanted) return row;
    }
    return 0;
}

bool ShouldOpenInnerTar(const ListingGrid& grid, const std::string& archive,
                        int32_t sizeLimitSetting, uint64_t archiveSetSize) {
    // Two rows are the heading and one item.
    if (grid.RowCount() != 2 || grid.IsFolderRow(1)) return false;
    if (Lower(grid.Cell(1, column::kType)) != ".tar" && !IsCompressedTarName(archive)) return false;
    const ListingRow& record = grid.Row(1);
    uint64_t size = record.SizeStateOf(ListingRow::kPackedShift) == ListingRow::kSizeNumber
                        ? record.packed
                        : archiveSetSize;
    // The limits are exclusive: at setting 0 an item of exactly 104857600 bytes is not opened.
    switch (sizeLimitSetting) {
    case 0:
        return size < 104857600ull;
    case 1:
        return size < 1073741824ull;
    case 2:
        return size < 10737418240ull;
    default:
        return true;
    }
}

} // namespace listing
