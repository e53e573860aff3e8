#pragma once

#include "config/ConfHooks.h"
#include "config/Settings.h"

#include <array>
#include <cstdint>
#include <string>

// The defaults that depend on the machine and the run.
struct SettingsStartValues {
    std::string desktopFolder; // the user's desktop folder, found at start-up
    // The browser's base column widths in pixels for list columns 0, 1, 2, 3, 4, 9 and 10
    // (recomputed from the zoom by the scaling).
    std::array<int32_t, 7> baseColumnWidths = {240, 80, 80, 80, 160, 60, 100};
};

// Gives every setting its default before a read of conf.txt or before the defaults are written.
// The recent archives and folders, the search history, the archive page's creation action and the
// working copies that only reading sets stay as they are. Tells the subsystems that follow a
// setting (rendering style, browser level, 7z syntax tag, keyfile size limit).
void SetDefaultSettings(Settings& settings, const SettingsStartValues& start, ConfHooks& hooks);
