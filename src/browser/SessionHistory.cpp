/*
 * Keeps the visited locations as rows of a grid, oldest at row 1, with history.Row as the current
 * position. Adding a location cuts off what lies after that position and appends; the step
 * functions move only Row, so the rows ahead stay available until the next add. The menu captions
 * read the same rows from the newest backwards.
 */
#include "browser/SessionHistory.h"

namespace browser {

StringGrid MakeLocationGrid() {
    return StringGrid(kLocationColumns);
}

Location LocationOfRow(const StringGrid& grid, size_t row) {
    return {grid.Cell(kModeColumn, row), grid.Cell(kPathColumn, row),
            grid.Cell(kIncludeColumn, row), grid.Cell(kExcludeColumn, row)};
}

void SetLocationRow(StringGrid& grid, size_t row, const Location& location) {
    grid.Cell(kModeColumn, row) = location.modeLabel;
    grid.Cell(kPathColumn, row) = location.path;
    grid.Cell(kIncludeColumn, row) = location.include;
    grid.Cell(kExcludeColumn, row) = location.exclude;
}

// With rows 0 to 4 and Row at 2, rows 3 and 4 are cut and a new location lands in row 3. The
// exclude filter counts only for UN7Z; for other backends it is neither compared nor stored.
bool AddToSessionHistory(StringGrid& history, const Location& location,
                         const std::string& backendKey) {
    // The forward part goes even when the location turns out to be the newest row.
    history.SetRowCount(history.Row + 1);
    const bool sevenZip = backendKey == "UN7Z";
    const size_t last = history.RowCount() - 1;
    if (last >= 1) {
        const Location newest = LocationOfRow(history, last);
        if (newest.modeLabel == location.modeLabel && newest.path == location.path &&
            newest.include == location.include && (!sevenZip || newest.exclude == location.exclude))
            return false;
    }
    Location stored = location;
    if (!sevenZip) stored.exclude.clear();
    history.SetRowCount(last + 2);
    SetLocationRow(history, last + 1, stored);
    history.Row = last + 1;
    return true;
}

// steps counts from the end of the grid, not from Row: with 5 rows, 1 selects row 4 and 4 selects
// row 1, matching entry k of the menu captions.
bool GoBackInHistory(StringGrid& history, size_t steps) {
    const size_t rows = history.RowCount();
    if (steps >= rows || steps == 0) return false;
    history.Row = rows - steps;
    return true;
}

bool BackEnabled(const StringGrid& history) {
    return history.Row > 1;
}

bool ForwardEnabled(const StringGrid& history) {
    return history.Row >= 1 && history.Row + 1 < history.RowCount();
}

bool StepBack(StringGrid& history) {
    if (!BackEnabled(history)) return false;
    --history.Row;
    return true;
}

bool StepForward(StringGrid& history) {
    if (!ForwardEnabled(history)) return false;
    ++history.Row;
    return true;
}

std::string FolderOfHistoryPath(const std::string& path, const std::string& computerRoot) {
    if (path == computerRoot || path == "Computer's root") return {};
    if (!path.empty() && path.back() == '/') return path;
    // The separator is kept: "C:\dir\a.zip" gives "C:\dir\".
    const size_t cut = path.find_last_of("\\/:");
    if (cut == std::string::npos) return {};
    return path.substr(0, cut + 1);
}

HistoryMenuCaptions SessionHistoryMenuCaptions(const StringGrid& history,
                                               const std::string& computerRoot) {
    HistoryMenuCaptions captions;
    const size_t rows = history.RowCount();
    for (size_t k = 1; k <= 8; ++k) {
        // Row 0 is never offered: with 3 rows, k = 1 and 2 give rows 2 and 1, and the remaining
        // slots keep their defaults.
        if (rows <= k) continue;
        const size_t row = rows - k;
        const std::string& path = history.Cell(kPathColumn, row);
        captions.rows[k - 1] = row;
        captions.pmh[k - 1] = path + " " + history.Cell(kIncludeColumn, row);
        captions.pnha[k - 1] = FolderOfHistoryPath(path, computerRoot);
        captions.pnhf[k - 1] = path;
    }
    return captions;
}

} // namespace browser
