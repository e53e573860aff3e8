#pragma once

#include "browser/SessionHistory.h"
#include "util/StringGrid.h"

#include <array>
#include <functional>
#include <optional>
#include <string>

// The rules of the bookmarks grid (columns as in config/Bookmarks.h): adding without doubles,
// use statistics, sorting, type-ahead, the marker and the numbered menus built from it.
namespace browser {

enum BookmarkColumn : size_t {
    kBookmarkMode = 1,
    kBookmarkPath = 2,
    kBookmarkName = 3,
    kBookmarkInclude = 4,
    kBookmarkExclude = 5,
    kBookmarkNote = 6,
    kBookmarkUsed = 7,
    kBookmarkLastUsed = 8,
    kBookmarkAdded = 9,
    kBookmarkCountKey = 10,
    kBookmarkMarker = 11
};

// "7" -> "17", "100" -> "3100": text order of the keys is the numeric order of the counts.
std::string BookmarkCountKey(const std::string& count);

Location BookmarkLocation(const StringGrid& grid, size_t row);
bool FindBookmark(const StringGrid& grid, const Location& location);

// What the tokens of AddBookmark stand for at this moment.
struct BookmarkSources {
    Location current;       // the location on screen
    std::string markedItem; // full path of the browser's marked current item; empty: none
    std::string layoutItem; // full path of the shown job list's current row
    std::optional<Location> historyRow; // the session history's current row
    std::string recentItem;             // path of the recent grid's current row
    std::string browsingLabel;          // the mode label of a plain listing ("Browsing")
};

// The location a target names: a path, or one of "*browser", "*current", "*browsercontext",
// "*layout", "*history", "*recent". A path of an existing folder gets its final "/". Nothing for
// an empty path or one that cannot be stored (CR or LF); unstorable (when given) then takes the
// text holding the line break.
std::optional<Location> ResolveBookmarkTarget(const std::string& target,
                                              const BookmarkSources& sources,
                                              const std::string& computerRoot,
                                              std::string* unstorable = nullptr);

// Appends the location unless it is a bookmark already; the new row carries the marker. Returns
// the new row, 0 when nothing was added.
size_t AppendBookmark(StringGrid& grid, const Location& location, const std::string& name,
                      const std::string& addedTime);

// The marker on row alone.
void MarkBookmarkRow(StringGrid& grid, size_t row);

// An opening of row: with the history on the count rises and the time is noted; otherwise count,
// time and key are emptied.
void RecordBookmarkUse(StringGrid& grid, size_t row, bool historyOn, const std::string& now);

// Sorts the data rows by a column (the count key for "Used"), then row 1 is current and marked.
// compare returns <0, 0, >0 like a locale-aware, case-insensitive text comparison.
using TextCompare = std::function<int(const std::string&, const std::string&)>;
void SortBookmarks(StringGrid& grid, size_t column, bool descending, const TextCompare& compare);

// The next row after the current one (wrapping) whose display name starts with key, compared in
// upper case for a to z; 0 when none does.
size_t BookmarkTypeAheadRow(const StringGrid& grid, char key);

// Moves data row from to position to; the other rows keep their order.
void MoveBookmarkRow(StringGrid& grid, size_t from, size_t to);

// The folder of a bookmark: the path of a folder, the folder holding a file, empty for the
// computer root.
std::string BookmarkFolder(const std::string& path);

// The numbered menus of the first rows: item k (index k - 1) stands for row k.
constexpr size_t kBookmarkMenuItems = 23;
struct BookmarkMenuItem {
    bool exists = false;
    std::string name;   // display name
    std::string path;   // the bookmark's path
    std::string folder; // its folder; empty: no item in the folder menus
};
std::array<BookmarkMenuItem, kBookmarkMenuItems> BookmarkMenuItems(const StringGrid& grid);

} // namespace browser
