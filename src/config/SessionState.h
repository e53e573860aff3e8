#pragma once

#include "config/Startup.h"

#include <string>
#include <vector>

// The main window's state when the program ends.
enum class WindowShowState {
    Normal,
    Maximized,
    Minimized
};
struct MainWindowState {
    bool visible = false;
    WindowShowState state = WindowShowState::Normal;
    int left = 0, top = 0, width = 0, height = 0;
};

// What saving the state calls in other subsystems; do-nothing defaults.
class SessionHooks {
public:
    virtual ~SessionHooks() = default;
    virtual void HideMainWindow() {}
    virtual void AddRecentFolder() {} // the current folder becomes the first recent folder
    virtual bool FlatViewActive() { return false; }
    virtual bool SaveBookmarks() { return true; }
    virtual bool SaveTabs() { return true; }
    virtual void DeleteOpenArchiveTempFolders() {} // the open archive's edit and preview folders
    virtual void CancelPendingWorkFolder() {}
    // Removes the work folders (and the temporary root when it is left empty).
    virtual void CleanTempFolders() {}
    virtual void RequestCancel() {} // running loops stop at their next test
};

// Window bounds, the recent folder, conf.txt, bookmarks, tabs, then the temporary folders are
// removed. False when a file could not be written (the rest is still done; nothing is shown).
bool SaveSessionState(ConfigurationContext& context, const MainWindowState& window,
                      SessionHooks& hooks);

// Starts the program again with arguments (each one word, never split) and without waiting.
// programPath is the running program's own path. False when it cannot be started.
bool StartNewInstance(const std::string& programPath,
                      const std::vector<std::string>& arguments = {});

// Removes the folder ConfFolder + ".minimized" when it is empty.
void ClearMinimizedMarker(const ProgramFolders& folders);

// The command that shuts the computer down after a job ("systemctl poweroff"), or empty when
// this system has none: the choice is then hidden.
std::string ShutdownCommand();
