#pragma once

#include <string>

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
// Raise and activate.
void BringMainWindowToFront(TFormKivch& form);

void ConnectBrowserItemCommands(TFormKivch& form);
