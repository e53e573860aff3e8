#pragma once

#include <string>

class TFormKivch;

// The browser page's side panel (navigation tree, shell tree, place buttons or nothing), the
// bottom panel's content, the tool bar's size and the order of the bars, as the user chose them.

// Makes the shell tree, puts the place buttons into the side panel and connects the layout
// commands of the menus.
void ConnectSidePanel(TFormKivch& form);

// 0 navigation tree, 1 shell tree, 2 place buttons, 3 none; any other value hides everything.
void SetSidebarMode(TFormKivch& form, int mode);
// The next side-panel mode, while the browser page is shown.
void ToggleSidebar(TFormKivch& form);
// "none", "statusbar", "bookmarks", "recent", "sessionrecent" or "clip"; other names only reset
// the check marks.
void ShowSidePanel(TFormKivch& form, const std::string& name);
// Status bar, bookmarks, recent items, session history, clipboard, nothing, status bar.
void CycleBottomPanel(TFormKivch& form);
// The clipboard in the bottom panel, or back to the status bar.
void ToggleClipboardPanel(TFormKivch& form);
// The bookmarks in the bottom panel, or back to what it showed before them.
void ToggleBookmarksPanel(TFormKivch& form);
// 1 large, 2 medium, 3 small, 4 compact, 5 none.
void SetToolbarSize(TFormKivch& form, int size);
// The bars stacked in the stored order (the swaps) and the menu bar shown as chosen.
void ApplyPanelLayout(TFormKivch& form);
// The address bar's menu, just under the address bar at the root button; nothing while busy.
void ShowNavigationMenu(TFormKivch& form);
// Opens menuName below the bars at x (window coordinates), as the compact buttons' menus do.
void PopupBelowBars(TFormKivch& form, const char* menuName, int x);
