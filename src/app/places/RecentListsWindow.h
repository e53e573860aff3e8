#pragma once

#include <string>

class StringGrid;
class TFormKivch;

// The main window's side of the recent archives, folders and custom executables: the slots live
// in the settings (conf.txt); the numbered menu items, their copies in other menus and the grid
// StringGridRecent show them.

// Makes the menu items, the grid view and their handlers once.
void ConnectRecentLists(TFormKivch& form);
// The recent folders, then the recent archives, as the grid StringGridRecent lists them (its
// current row is the one chosen); held by the grid's view, nullptr before it is made.
StringGrid* RecentGrid(TFormKivch& form);

// An archive opened or created: to the top of the recent archives, its folder to the top of the
// recent folders. Nothing while the history setting is off.
void AddRecentArchive(TFormKivch& form, const std::string& path);
void AddRecentFolder(TFormKivch& form, const std::string& path);

// Captions and visibility of every recent item and copy, from the slots.
void UpdateRecentArchiveMenus(TFormKivch& form);
// The folder copies in the output-path and job-list menus.
void UpdateRecentPathMenus(TFormKivch& form);
void FillRecentGrid(TFormKivch& form);
void UpdateRecentArchiveIcons(TFormKivch& form);
void UpdateRecentFolderIcons(TFormKivch& form);
// The recent custom executables' items from their slots.
void ApplyRecentCustomCommands(TFormKivch& form);

// Removes the grid's current entry from both lists and drops entries that no longer exist.
void RemoveRecentGridEntry(TFormKivch& form);
// Opens the grid's current entry: a folder in the browser, an archive.
void OpenRecentGridEntry(TFormKivch& form);
