#pragma once

#include <cstddef>
#include <string>

class TFormKivch;

// The main window's side of the bookmarks: the grid StringGridBookmarks (loaded from and saved to
// bookmarks.txt), its view and popup menu, and the numbered menus that mirror its first rows.

// Makes the menu items and gives the grid view and the items their handlers; once.
void ConnectBookmarks(TFormKivch& form);
// Captions, visibility and icons of every bookmark menu from the grid's order.
void UpdateBookmarkMenus(TFormKivch& form);
// Adds the location a path or a token ("*browser", "*browsercontext", "*layout", "*history",
// "*recent") names, unless it is a bookmark already; the menus follow in any case.
void AddBookmark(TFormKivch& form, const std::string& target);
// Opens bookmark `row` (1 the first) and counts the use.
void OpenBookmark(TFormKivch& form, size_t row);
// A click on a column header: ascending, or reversed on a second click of the same column.
void SortBookmarksByHeader(TFormKivch& form, int column);
// Moves a bookmark to another place in the grid (the menus follow).
void MoveBookmark(TFormKivch& form, size_t from, size_t to);
// The popup menu's path items for the grid's current row.
void ExploreBookmarkPath(TFormKivch& form);
void CommandPromptAtBookmark(TFormKivch& form);
void BrowseBookmarkFolder(TFormKivch& form);
