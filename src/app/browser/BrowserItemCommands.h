#pragma once

#include "util/ShellOpen.h"

#include <string>
#include <vector>

class TFormKivch;

// Item commands of the browser: web search for a name, a saved copy of the open archive or the
// marked file, the paths of the marked items, raising the main window.

// Shows the web-search window with text; on OK opens every ticked site with the query (blanks
// as "+", the rest percent-encoded) through the opener.
void WebSearch(TFormKivch& form, const std::string& text);
// The focused item's name, or the shown folder's name when nothing is marked.
void WebSearchCurrentName(TFormKivch& form);
// Copies the open archive, or the one marked file, to a name the user picks; an existing file
// is replaced only after the user agreed. False when nothing was copied.
bool SaveCopyAs(TFormKivch& form);
// The paths of the marked items in the path window, a folder's with a trailing "/"; the
// location alone when nothing is marked; inside an archive its path and an empty line first.
std::string MarkedPathsText(TFormKivch& form);
void CopyPathsToClipboard(TFormKivch& form);
// The last element of the address; empty at the computer view.
std::string GetCurrentFolderName(TFormKivch& form);
// The properties labels in the language in use.
PropertiesLabels PropertiesLabelsOf(TFormKivch& form);
// The properties of the paths: the file manager's window, else the program's information.
void ShowItemProperties(TFormKivch& form, const std::vector<std::string>& paths);
// The open archive; else the marked items and, when the focused row is not marked, the folder
// shown; at the computer view the marked drive, or with nothing marked the computer itself.
void ShowProperties(TFormKivch& form);
// 1: the location in the file manager (the open archive or a marked file selected in its
// folder, a marked folder or the folder shown opened); 2: the trash.
void ExploreInSystem(TFormKivch& form, int kind);
// Raise and activate.
void BringMainWindowToFront(TFormKivch& form);

void ConnectBrowserItemCommands(TFormKivch& form);
