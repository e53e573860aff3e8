#pragma once

#include "app/input/BrowsingModeRules.h"

class QObject;
class TFormKivch;

// The browser's tool buttons and context menus for the listing on screen, and the file-actions
// popup of the tool bar.

// Applies changes to the named controls, menu items and buttons alike; unknown names are passed
// over.
void ApplyControlChanges(TFormKivch& form, const ControlChanges& changes);
// Shown, enabled, caption and hint of one named control or menu item.
void SetControlShown(TFormKivch& form, const char* name, bool shown);
void SetControlEnabled(TFormKivch& form, const char* name, bool enabled);
bool ControlEnabled(TFormKivch& form, const char* name);

void SetBrowserModeControls(TFormKivch& form);
void SetFileSystemModeMenus(TFormKivch& form);
// The delete items of an archive the 7z backend can edit.
void ShowArchiveDeleteItems(TFormKivch& form);
// The delete, repair and recovery-record items of an open ARC archive.
void ShowArcArchiveItems(TFormKivch& form);
void EnableScopeMenuItems(TFormKivch& form);
void DisableScopeMenuItems(TFormKivch& form);
// 0 hides and disables the add and convert drop-downs, 1 shows and enables them.
void ShowAddConvertActionButtons(TFormKivch& form, int flag);
void SetToolbarCaptionsForMode(TFormKivch& form);
// Prepares pmmorefun for the key and opens it under the button of kind 1..4.
void ShowFileActionsMenu(TFormKivch& form, int kind);

// The column items of the main menu take the list's column captions and tick the sort column
// (0..10; any other value ticks none); the header menu's twins copy them.
void UpdateBrowserColumnMenus(TFormKivch& form, int sortColumn);
// The same for the list as it shows now: the column with the sort mark is ticked.
void UpdateColumnMenusFromList(TFormKivch& form);

// After every listing: the states above, then the tool bar's look; the file-actions buttons.
void ConnectBrowsingMode(TFormKivch& form);
