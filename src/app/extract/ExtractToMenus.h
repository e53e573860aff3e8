#pragma once

class TFormKivch;

// The one-step extractions to a named folder: the "Extract to..." submenu of the context menu
// (bookmarks, recent and session folders, breadcrumb, drives, places, last used), the hidden keys
// Ctrl+0 .. Ctrl+9, Ctrl+Alt+D/E and Shift+Ctrl+Alt+D/E/N/S, the quick-extract menu, the menu
// of the "Extract here" label and the internal-drag menu, with the quick-extract options.

// Shows the places of the submenu that exist here.
void ShowExtractToPlaces(TFormKivch& form);

void ConnectExtractToMenus(TFormKivch& form);
