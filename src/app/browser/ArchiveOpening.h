#pragma once

#include <string>

struct AppState;
class TFormKivch;

// The main window's side of opening a path: the opening routine and the archive views get the
// window's controls, dialogs and listing view as their hooks.
void ConnectArchiveBrowser(TFormKivch& form);

// Opens a path in the browser (an archive, a file of any type, a folder or the computer view).
void OpenArchiveOrFolder(AppState& state, const std::string& path);
// True while an archive (not a folder) is open in the browser.
bool LocationOpenedAsArchive(AppState& state);
bool FlatViewActive(AppState& state);
// The folder of the open archive the browse view shows ("a/b/"; empty at the top).
std::string DeepestArchiveFolderLevel(AppState& state);
std::string CurrentArchiveFolder(AppState& state);
// Retires the open archive's preview folders (at close and before another archive opens).
void DeleteOpenArchiveTempFolders(AppState& state);
// The open-archive dialog with the archive types' filter; 1 when a file was chosen, else -1.
int OpenArchiveDialog(TFormKivch& form);
// The main menu's flat view for the open archive: flat, or back to the level it left.
void ToggleArchiveFlatView(TFormKivch& form);
// Opens the focused row with 7z whatever its extension.
void OpenFocusedItemAsArchive(TFormKivch& form);
