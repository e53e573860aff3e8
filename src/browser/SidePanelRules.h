#pragma once

#include "config/KnownPlaces.h"

#include <cstdint>
#include <string>
#include <string_view>

// The user's layout choices around the browser list: side-panel modes, bottom-panel contents,
// tool-bar sizes, the look presets and the accent colour presets. Plain rules; the window applies
// them.
namespace browser {

// Side-panel modes ("[navigation bar]").
inline constexpr int kSidebarTree = 0;
inline constexpr int kSidebarShellTree = 1;
inline constexpr int kSidebarButtons = 2;
inline constexpr int kSidebarNone = 3;
inline constexpr int kDefaultSidebarSize = 180;

// Tree, shell tree, place buttons, none, tree again; -1 for a value outside the modes.
int NextSidebarMode(int mode);

// The side splitter's x for a stored width at a scale, and the width stored for an x.
int SplitterXForSidebarSize(int size, int scalePercent);
int SidebarSizeForSplitterX(int x, int scalePercent);

// Bottom-panel names and their codes ("[status bar view]"): "statusbar" 0, "none" 1,
// "bookmarks" 2, "recent" 3, "sessionrecent" 4, "clip" 5; -1 for any other name.
int BottomPanelCode(std::string_view name);
// The name of a code; empty for a code outside 0..5.
std::string BottomPanelName(int code);
// What the bottom panel shows after code: status bar, bookmarks, recent, session history,
// clipboard, nothing, status bar. Empty for a code outside 0..5.
std::string NextBottomPanel(int code);

// What a tool-bar size (1 large .. 5 none) stores: the "[toolbar]" mode and the large-icon flag
// (-1: left as it is).
struct ToolbarSizeValues {
    int toolbarMode = 0;
    int largeIcons = -1;
};
ToolbarSizeValues ToolbarValuesForSize(int size);

// A whole-look preset of the style menu, applied in the order of its fields.
struct LookPreset {
    const char* item;
    bool showMenuBar;
    int toolbarSize;
    int sidebarMode;
    int viewStyle; // 1 report, 2 list, 3 icons
    int iconPreset;
    const char* bottomPanel;
    int addressBarStyle;
};
// The preset of a menu item, or nullptr.
const LookPreset* LookPresetOf(std::string_view item);

// An accent colour preset: colours as 0xBBGGRR.
struct ColourPreset {
    const char* item;
    uint32_t first;
    uint32_t second;
};
const ColourPreset* ColourPresetOf(std::string_view item);
// The mean of the red, green and blue bytes.
int Luminance(int red, int green, int blue);
// The third theme colour for a system window of that luminance: the bright first value on a
// dark window (128 and below), else the second value.
uint32_t ThirdAccentColour(const ColourPreset& preset, int windowLuminance);

// The image of a folder in the shell tree: 3 a folder (and the empty path), 32 the computer,
// 36 desktop, 42 home, 2 documents, 43 downloads, 12 music, 17 pictures, 15 videos, 44 a cloud
// folder. path has no trailing separator.
int ShellPathIcon(const std::string& path, const KnownPlaces& places,
                  const std::string& computerRootText);

} // namespace browser
