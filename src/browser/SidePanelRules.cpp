/*
 * Answers the layout questions of the browser window by lookup and arithmetic: cycling panel
 * modes, scaling the splitter, and turning menu item names into presets. The functions keep no
 * state between calls; they read constant tables and their arguments, so call order does not
 * matter. Misses come back as -1, an empty string or a null pointer, which the caller has to test
 * before applying a result.
 */
#include "browser/SidePanelRules.h"

#include <array>

namespace browser {

namespace {

// The position in this array is the code, so reordering or inserting names changes what a stored
// number means.
constexpr std::array<const char*, 6> kBottomPanelNames = {"statusbar", "none",          "bookmarks",
                                                          "recent",    "sessionrecent", "clip"};

// Menu bar, tool-bar size, side panel, view style and icon preset, bottom panel, address bar.
constexpr std::array<LookPreset, 5> kLookPresets = {{
    {"pmspclassic", true, 2, kSidebarTree, 1, 0, "statusbar", 1},
    {"pmspminimal", false, 3, kSidebarNone, 1, 0, "statusbar", 1},
    {"pmspmodern", false, 4, kSidebarTree, 1, 2, "none", 2},
    {"pmspold", false, 3, kSidebarShellTree, 1, 0, "statusbar", 0},
    {"pmsppostmodern", false, 4, kSidebarButtons, 1, 3, "none", 4},
}};

constexpr std::array<ColourPreset, 4> kColourPresets = {{
    {"MenuItemColBeos", 0x00C0FF, 0x005060},
    {"MenuItemColMint", 0x70B090, 0x408068},
    {"MenuItemColUbuntu", 0x1444DD, 0x551466},
    {"MenuItemColWindows", 0x008AFF, 0x006AD9},
}};

// Zero and negative scales count as 100, which also keeps SidebarSizeForSplitterX from dividing by
// zero.
int SafePercent(int percent) {
    return percent > 0 ? percent : 100;
}

} // namespace

int NextSidebarMode(int mode) {
    if (mode < kSidebarTree || mode > kSidebarNone) return -1;
    return (mode + 1) % 4;
}

// The product is formed in 64 bits so that a large size cannot overflow before the division; 180
// at 150 percent gives 270.
int SplitterXForSidebarSize(int size, int scalePercent) {
    return int(int64_t(size) * SafePercent(scalePercent) / 100);
}

// Both directions round towards zero, so a round trip may lose a unit: 181 at 150 percent becomes
// 271, which comes back as 180.
int SidebarSizeForSplitterX(int x, int scalePercent) {
    return int(int64_t(x) * 100 / SafePercent(scalePercent));
}

int BottomPanelCode(std::string_view name) {
    for (size_t code = 0; code < kBottomPanelNames.size(); ++code)
        if (name == kBottomPanelNames[code]) return int(code);
    return -1;
}

std::string BottomPanelName(int code) {
    if (code < 0 || size_t(code) >= kBottomPanelNames.size()) return {};
    return kBottomPanelNames[size_t(code)];
}

// The cycle does not follow the numeric codes: it runs 0, 2, 3, 4, 5, 1 and back to 0.
std::string NextBottomPanel(int code) {
    switch (code) {
    case 0:
        return "bookmarks";
    case 1:
        return "statusbar";
    case 2:
        return "recent";
    case 3:
        return "sessionrecent";
    case 4:
        return "clip";
    case 5:
        return "none";
    default:
        return {};
    }
}

// Sizes 4 and 5 share the default branch with values outside the range.
ToolbarSizeValues ToolbarValuesForSize(int size) {
    switch (size) {
    case 1:
        return {0, 1};
    case 2:
        return {0, 0};
    case 3:
        return {4, -1};
    default:
        return {7, -1};
    }
}

const LookPreset* LookPresetOf(std::string_view item) {
    for (const LookPreset& preset : kLookPresets)
        if (item == preset.item) return &preset;
    return nullptr;
}

const ColourPreset* ColourPresetOf(std::string_view item) {
    for (const ColourPreset& preset : kColourPresets)
        if (item == preset.item) return &preset;
    return nullptr;
}

int Luminance(int red, int green, int blue) {
    return (red + green + blue) / 3;
}

uint32_t ThirdAccentColour(const ColourPreset& preset, int windowLuminance) {
    return windowLuminance <= 128 ? preset.first : preset.second;
}

int ShellPathIcon(const std::string& path, const KnownPlaces& places,
                  const std::string& computerRootText) {
    if (path.empty()) return 3;
    if (path == computerRootText || path == "Computer's root") return 32;
    const std::string folder = path + "/";
    const std::pair<const std::string*, int> known[] = {
        {&places.DesktopFolder, 36},  {&places.HomeFolder, 42},
        {&places.DocumentsFolder, 2}, {&places.DownloadsFolder, 43},
        {&places.MusicFolder, 12},    {&places.PicturesFolder, 17},
        {&places.VideosFolder, 15},   {&places.AppleFolder, 44},
        {&places.DropboxFolder, 44},  {&places.GoogleDriveFolder, 44},
        {&places.OneDriveFolder, 44}, {&places.YandexDiskFolder, 44},
    };
    // Places are compared with a trailing "/", hence the added separator. Unset places are
    // skipped, and the first match wins: if desktop and documents are the same folder, the result
    // is 36.
    for (const auto& [place, image] : known)
        if (!place->empty() && *place == folder) return image;
    return 3;
}

} // namespace browser
