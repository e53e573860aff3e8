/*
 * Saves what should survive the session when the program closes, then clears temporary data and
 * the stop-all marker. SaveSessionState first brings the settings up to date, as SaveConf writes
 * them, and leaves the parts owned by the window to SessionHooks. The other functions start a
 * further instance, remove the minimized marker and name the shutdown command.
 */
#include "config/SessionState.h"

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "platform/TestEnvironment.h"
#include "util/PathTextHelpers.h"

#include <unistd.h>

namespace {

// A maximized window changes only the flag, so the last normal bounds stay for restoring. A hidden
// window, immersive mode or another state changes nothing.
void TakeWindowBounds(Settings& settings, const MainWindowState& window) {
    if (!window.visible || settings.ImmersiveMode != 0) return;
    if (window.state == WindowShowState::Normal) {
        settings.WindowMaximized = 0;
        settings.WindowLeft = window.left;
        settings.WindowTop = window.top;
        settings.WindowWidth = window.width;
        settings.WindowHeight = window.height;
    } else if (window.state == WindowShowState::Maximized) {
        settings.WindowMaximized = 1;
    }
}

} // namespace

bool SaveSessionState(ConfigurationContext& context, const MainWindowState& window,
                      SessionHooks& hooks) {
    Settings& settings = context.settings;
    TakeWindowBounds(settings, window);
    hooks.HideMainWindow();
    hooks.AddRecentFolder();
    if (settings.ArchiveBrowserStyle == 20 || settings.ArchiveBrowserStyle == 21)
        settings.ArchiveBrowserStyle = hooks.FlatViewActive() ? 21 : 20;
    // The files are written one by one; a failed one does not keep the others from being saved.
    bool saved = SaveConf(context);
    // The hook stands before "&& saved": the other way round, an earlier failure would skip the
    // call.
    saved = hooks.SaveBookmarks() && saved;
    saved = hooks.SaveTabs() && saved;
    hooks.DeleteOpenArchiveTempFolders();
    hooks.CleanTempFolders();
    hooks.CancelPendingWorkFolder();
    DeleteStopAllMarker(context.folders);
    hooks.RequestCancel();
    return saved;
}

bool StartNewInstance(const std::string& programPath, const std::vector<std::string>& arguments) {
    if (programPath.empty()) return false;
    platform::ChildProcess process;
    process.executable = programPath;
    process.parameters = arguments;
    process.output = platform::OutputMode::Inherit;
    process.outlivesProgram = true;
    // A run under test starts one that ends by itself, with none of the test's own steps.
    process.extraEnvironment = platform::NewInstanceTestEnvironment();
    return process.Start();
}

void ClearMinimizedMarker(const ProgramFolders& folders) {
    const std::string marker = folders.ConfFolder + ".minimized";
    // rmdir removes only an empty folder; a marker with content stays.
    if (DirExistsLoose(marker)) ::rmdir(marker.c_str());
}

// Empty when systemctl is not found, so callers must test before running it.
std::string ShutdownCommand() {
    return platform::FindExecutable("systemctl").empty() ? std::string() : "systemctl poweroff";
}
