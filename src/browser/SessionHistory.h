#pragma once

#include "util/StringGrid.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace browser {

// Columns of a history or tab row: 1 mode label, 2 path, 3 include filter, 4 exclude filter.
enum LocationColumn : size_t {
    kModeColumn = 1,
    kPathColumn = 2,
    kIncludeColumn = 3,
    kExcludeColumn = 4
};
constexpr size_t kLocationColumns = 5; // column 0 holds the row's icon

struct Location {
    std::string modeLabel;
    std::string path;
    std::string include;
    std::string exclude;
    bool operator==(const Location&) const = default;
};

StringGrid MakeLocationGrid();
Location LocationOfRow(const StringGrid& grid, size_t row);
void SetLocationRow(StringGrid& grid, size_t row, const Location& location);

// Records the location as the newest row unless it equals the newest row; rows after the current
// row are dropped first in either case. True when a row was added (it becomes the current row).
// Only the 7z backend ("UN7Z") tells locations apart by the exclude filter, and only it keeps one.
bool AddToSessionHistory(StringGrid& history, const Location& location,
                         const std::string& backendKey);

// Makes row RowCount - steps current (steps 1: the newest row); false, and nothing changes, when
// steps is not less than the row count.
bool GoBackInHistory(StringGrid& history, size_t steps);
bool StepBack(StringGrid& history);
bool StepForward(StringGrid& history);
bool BackEnabled(const StringGrid& history);
bool ForwardEnabled(const StringGrid& history);

// The folder a history row offers as an output folder: the path of a folder, the folder holding
// an archive, empty for the computer view or a path without a separator.
std::string FolderOfHistoryPath(const std::string& path, const std::string& computerRoot);

// Captions of the numbered history menu items; item k (index k - 1) is the k-th newest row
// ("pmh"/"mhistory": path and include filter; "pnha" and its copies: the folder; "pnhf": the
// path). Empty when the row does not exist.
struct HistoryMenuCaptions {
    std::array<std::string, 8> pmh;
    std::array<std::string, 8> pnha;
    std::array<std::string, 8> pnhf;
    std::array<size_t, 8> rows{}; // the history row of item k, 0 when none
};
HistoryMenuCaptions SessionHistoryMenuCaptions(const StringGrid& history,
                                               const std::string& computerRoot);

// Where the browser has been: the session history and the rows of the tabs.
struct NavigationState {
    StringGrid StringGridSessionHistory = MakeLocationGrid();
    // Set while a history row is opened: the listing then records no new row.
    bool HistoryStepInProgress = false;
    // Row N is the location of tab N; rows of closed tabs stay, so numbers are never reused.
    StringGrid StringGridTabs = MakeLocationGrid();
    // Row 0: the last closed tab; an empty mode label means there is nothing to reopen.
    StringGrid StringGridTabsLast = MakeLocationGrid();
    int32_t ActiveTab = 1;
    int32_t TargetTab = 1;          // the tab the next tab command acts on
    bool TabsRestored = false;      // tabs.txt gave tabs at this start
    bool TabsRestoreFailed = false; // they did not open a location: the start place opens
};

} // namespace browser
