#pragma once

#include "config/KnownPlaces.h"
#include "i18n/LanguageTexts.h"
#include "util/BoundedLines.h"
#include "util/StringGrid.h"

#include <functional>
#include <string>

// bookmarks.txt in the configuration folder and the hidden grid StringGridBookmarks that holds the
// bookmarks while the program runs. Columns: 0 icon, 1 mode label (texts 844, 967, 973), 2 path,
// 3 display name, 4 include filter, 5 exclude filter, 6 note, 7 use count, 8 last use, 9 added,
// 10 sort key of the use count, 11 current-row mark.
//
// The file: byte-order mark, then one block of 8 lines per bookmark (kind digit, path, include,
// exclude, note, use count, last use, added), or the single line " " when there is none. Lines end
// with LF when written; LF and CR LF are read.

inline constexpr size_t kBookmarkColumns = 12;
inline constexpr const char* kBookmarksFileName = "bookmarks.txt";
inline constexpr const char* kComputerRootPath = "Computer's root";

StringGrid MakeBookmarksGrid();

// Replaces an exact special place (the computer's root, desktop, home, documents, downloads,
// music, pictures or videos folder) by its localized name; false, and path unchanged, otherwise.
bool LocalizeSpecialPathName(std::string& path, const KnownPlaces& places,
                             const LanguageState& language);
// The display name of a bookmark path: the localized special place, else the last name of the
// path ("/" stays "/").
std::string GetBookmarkName(const std::string& path, const KnownPlaces& places,
                            const LanguageState& language);

struct BookmarksContext {
    std::string confFolder;                  // ends with "/"
    bool historyOn = true;                   // "[save history of recent archives]" is 1
    const LanguageState* language = nullptr; // mode labels and special place names
    KnownPlaces* places = nullptr;           // re-resolved for the default file
    std::string osKind;                      // the system family, for the downloads folder
    std::function<std::string()> now;        // "yyyy-mm-dd hh:mm:ss"; empty: local time
};

// The text of bookmarks.txt for the grid's rows. A row whose path, filters, note or history cells
// hold CR or LF cannot be stored and is left out, so every later block keeps its lines.
std::string FormatBookmarksFile(const StringGrid& grid, const BookmarksContext& context);

// Appends the bookmarks of a file's text to the grid. Returns true when the text stopped at the
// no-bookmark line " ".
bool AppendBookmarks(const std::string& content, StringGrid& grid, const BookmarksContext& context);
// The same on lines read with a bound: a bookmark holding a line that was too long is left out.
bool AppendBookmarkLines(const BoundedTextLines& text, StringGrid& grid,
                         const BookmarksContext& context);

enum class BookmarksLoad {
    Loaded,          // the file was read (it may hold the no-bookmark line only)
    DefaultsWritten, // the file was missing or empty: the defaults were written and read
    DefaultsFailed,  // the defaults could not be written; the grid keeps what it had
    Unreadable,      // the file exists but cannot be read: kept as it is, nothing added
};

// Fills the grid from bookmarks.txt (the grid should hold only its header row). A missing or
// empty file, or one with only the byte-order mark, is replaced by the defaults once. A line
// longer than any path is never held: its bookmark is left out and counted in droppedLines.
BookmarksLoad LoadBookmarks(StringGrid& grid, const BookmarksContext& context,
                            size_t* droppedLines = nullptr);
// Writes the grid to bookmarks.txt through a temporary file; false when that failed (the old file
// stays whole).
bool SaveBookmarks(const StringGrid& grid, const BookmarksContext& context);
// The text of the default bookmarks: the computer's root, home, desktop, documents, downloads and
// the cloud folders below home that exist. Home, desktop and downloads are resolved again first.
std::string DefaultBookmarksFile(BookmarksContext& context);
// Writes the default file and loads it into the grid.
BookmarksLoad WriteDefaultBookmarks(StringGrid& grid, BookmarksContext& context);
