#pragma once

#include "util/ShellOpen.h"

#include <string>

class TFormKivch;

// Checks and shell hand-overs that the bookmark, history and browser menus share.

// The opener and the safety settings of the program for the shell routines; TESSARO_OPENER, when
// set, names another opener (tests put a fake there).
ShellOpenContext MainShellContext(TFormKivch& form);

// The computer view's name, translated or as bookmarks.txt stores it.
bool IsComputerRootName(TFormKivch& form, const std::string& path);

// A path no argument can carry is refused with the warning (text 683).
bool PathPassesNameCheck(TFormKivch& form, const std::string& path);

// Shows a stored location in the file manager; nothing for the computer view or a refused name.
void ExploreLocation(TFormKivch& form, const std::string& path);
// Lists the folder of a stored location in the browser (the computer view for its name).
void BrowseLocationFolder(TFormKivch& form, const std::string& path);
// A terminal at the folder of a stored location; nothing for the computer view.
void CommandPromptAtLocation(TFormKivch& form, const std::string& path);
