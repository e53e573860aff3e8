/*
 * Resets settings by building a fresh object, carrying over the values a reset must keep, filling
 * in the machine-dependent ones and assigning it back in one go. The hooks run after that
 * assignment, so they receive the new values.
 */
#include "config/SettingsDefaults.h"

#include <utility>

void SetDefaultSettings(Settings& settings, const SettingsStartValues& start, ConfHooks& hooks) {
    Settings defaults;
    defaults.RecentArchives = std::move(settings.RecentArchives);
    defaults.RecentFolders = std::move(settings.RecentFolders);
    defaults.SearchHistory = std::move(settings.SearchHistory);
    defaults.ArchiveCreationAction = settings.ArchiveCreationAction;
    defaults.ArchiveViewFlat = settings.ArchiveViewFlat;
    defaults.RemoteVolumeInfoActive = settings.RemoteVolumeInfoActive;
    defaults.VirtualModeOn = settings.VirtualModeOn;
    defaults.VirtualModeThreshold = settings.VirtualModeThreshold;

    defaults.DesktopPath = start.desktopFolder;
    defaults.InitialBrowserFolder = hooks.ComputerRootText();
    // Maps the packed widths to list columns, so entry 5 lands in column 9; it needs one index for
    // each base width.
    const size_t storedColumns[] = {0, 1, 2, 3, 4, 9, 10};
    for (size_t i = 0; i < start.baseColumnWidths.size(); ++i)
        defaults.BrowserColumnWidths[storedColumns[i]] = start.baseColumnWidths[i];
    // Columns 7 and 8 have no base width and share column 10's.
    defaults.BrowserColumnWidths[7] = start.baseColumnWidths.back();
    defaults.BrowserColumnWidths[8] = start.baseColumnWidths.back();
    settings = std::move(defaults);

    hooks.SyncRenderingMenu(settings.IconInterpolation);
    hooks.ApplyBrowserLevel(settings.BrowserSpeedLevel);
    hooks.SetSevenZipSyntaxTag(settings.SevenZipSyntaxLevel);
    hooks.SetKeyfileWindowSizeLimit(settings.KeyfileSizeLimit);
    hooks.ResetRunTimeValues();
}
