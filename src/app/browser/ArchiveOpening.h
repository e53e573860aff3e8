#pragma once

#include "app/frame/ArchiveLocation.h"

#include <string>

struct AppState;
class TFormKivch;

// The main window's side of opening a path: the opening routine and the archive views get the
// window's controls, dialogs and listing view as their hooks.
void ConnectArchiveBrowser(TFormKivch& form);

// The open-archive dialog with the archive types' filter; 1 when a file was chosen, else -1.
int OpenArchiveDialog(TFormKivch& form);
// The main menu's flat view for the open archive: flat, or back to the level it left.
void ToggleArchiveFlatView(TFormKivch& form);
// Opens the focused row with 7z whatever its extension.
void OpenFocusedItemAsArchive(TFormKivch& form);
