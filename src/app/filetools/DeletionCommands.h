#pragma once

#include "tools/Deletion.h"

#include <string>

class TFormKivch;

// The browser's delete, wipe, recycle and free-space commands on the main window, and the context
// every removal of the program runs with. The rules are in tools/Deletion.

// The program's folders, settings, message dialog and window state for the removal routines.
DeletionContext MakeDeletionContext(TFormKivch& form);

// The full paths of the marked rows in list order, each quoted for an engine line with a blank
// after it; false (text 683 shown) at the first bad one.
bool MarkedEnginePaths(TFormKivch& form, DeletionContext& context, std::string& list);
// Quick (0), secure (1) or zero (2) delete of the marked items through the kiv program.
void WipeSelection(TFormKivch& form, int mode);
// The same for one path (the open archive itself).
void WipeItem(TFormKivch& form, int mode, const std::string& path);
// The marked items to the trash, after the program's own question.
void RecycleSelection(TFormKivch& form);
// Deletes the marked items of the folder, or the marked entries of the open archive.
void DeleteSelectedItems(TFormKivch& form);
// Overwrites the free space of the location's file system: 1 at the wipe level, 2 with zeros.
void SanitizeFreeSpace(TFormKivch& form, int mode);

// Connects the delete items of the browser's context menu and of the tool-bar menu.
void ConnectDeletionCommands(TFormKivch& form);
