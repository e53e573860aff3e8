#pragma once

#include <string>

class TFormKivch;

// Changes of the browser's location from the place menus, the folder dialog and the history
// grid's menu: each lists the new location and records it in the session history.
void ConnectNavigationEntryPoints(TFormKivch& form);

// A named place ("home", "desktop", "sysdownloads", "root", ...). A place that does not exist
// here, or whose folder is gone, does nothing.
void GoToPlace(TFormKivch& form, const std::string& keyword);
// Lists a folder (a missing one leads to its nearest existing parent) and records it.
void BrowseFolder(TFormKivch& form, const std::string& path);
// The folder dialog starting at initialDir; the chosen folder is listed and recorded.
void ChooseAndBrowseFolder(TFormKivch& form, const std::string& initialDir);
// The folder dialog at the current location (the folder of an open archive).
void ShowOpenPathDialog(TFormKivch& form);
// The browser page, then the folder dialog.
void BrowseChosenFolder(TFormKivch& form);

// The location on screen listed again as it was recorded (a flat view stays flat); an archive is
// shown again. Nothing while busy or off the browser page.
void ReloadLocation(TFormKivch& form);
// After a task: "reload" goes to the deepest address of the address bar again, "noreload" returns
// an archive's flat or search listing to its browse view; any other word does nothing.
void ReloadAfterTask(TFormKivch& form, const std::string& mode);

// "Jump": the current row's own folder (a folder row: itself), listed plainly with "*", in the
// file system or in the archive; nothing without a marked current row.
void JumpToCurrentRow(TFormKivch& form);
// A Windows shortcut (".lnk") is checked by name; there is no shortcut resolver here, so it leads
// nowhere.
void OpenShortcutTarget(TFormKivch& form, const std::string& linkPath);

// Before a file goes to the system's opener: a listed executable type is asked about first, a
// name hiding its type is refused. 0 go on, -1 refused. ext empty: the file name's own.
int ConfirmRunByExtension(TFormKivch& form, const std::string& fileName, const std::string& ext);
