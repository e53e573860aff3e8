#pragma once

#include "util/NamedMenuStates.h"

#include <string>

// Rules of the program's start that need no window.

// The code a process ends with when its start failed (the tools' "fatal error").
inline constexpr int kStartupFailureExitCode = 2;

// The file beside the program that selects the light look; its content is never read.
inline constexpr const char* kLightLookMarker = "light";
// True when programFolder (ending with "/") holds the file "light"; any failure gives false (the
// dark look).
bool LightLookSelected(const std::string& programFolder);

// Menu items shown or hidden by the system family ("9x", "nt4", "nt5", "nt6+"); items not named
// keep their designed state.
NamedMenuStates MenuItemsByFamily(const std::string& osKind);

// The bottom panel for the status bar view setting: "statusbar", "none", "bookmarks", "recent",
// "sessionrecent", "clip" for 0 to 5; empty for another value (the panel is left as it is).
std::string BottomPanelName(int statusBarView);
