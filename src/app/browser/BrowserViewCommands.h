#pragma once

#include <cstdint>

class TFormKivch;

// The browser's view menus: the checksum column, the search switches, the tool bar set, the
// address field style, folders before files, smart sorting, full screen without border.

// 1..17 the checksum shown in the checksum column; any other value ticks no item.
void SetChecksumAlgorithm(TFormKivch& form, int kind);
void SetSimpleSearch(TFormKivch& form, int on);
void SetRecursiveSearch(TFormKivch& form, int on);
// 1..3 the tool bar set; -1 keeps the stored one.
void SetToolbarPreset(TFormKivch& form, int preset);
// 0 text field, 1..4 breadcrumb looks; restart saves the state and starts the program again.
void SetStylePreset(TFormKivch& form, int style, bool restart = false);
// 0 hides the address bar, 1 shows it.
void SetAddressBarOption(TFormKivch& form, int state);
void ShowSmartSortCheck(TFormKivch& form);
// Lists the location again with fresh thumbnails.
void RefreshListing(TFormKivch& form);
// "Sort dirs before files" on or off, the listing sorted again.
void SetDirsBeforeFilesOption(TFormKivch& form, bool on);
// "[archive browser style]" := state; the flat-archive items ticked unless it is 0.
void SetFlatArchives(TFormKivch& form, uint8_t state);
// The main window without its border, maximised.
void EnterImmersiveMode(TFormKivch& form);

void ConnectBrowserViewCommands(TFormKivch& form);
