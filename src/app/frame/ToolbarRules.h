#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// The browser tool bar's data: its buttons with their texts and pictures, the groups of the three
// presets, the compact buttons of the address bar, the sizes by scale, the order of the bars and
// the password indicators. Plain rules; the tool-bar window applies them by name.

struct ToolbarButtonLook {
    const char* name;
    int text;               // language text of the caption; 0: the caption is set elsewhere
    const char* largeGlyph; // theme icon files
    const char* compactGlyph;
    const char* makerIcon; // icon of the maker's set in the large style; "" for none
};
// The 19 captioned buttons.
const std::vector<ToolbarButtonLook>& ToolbarButtons();
// The 12 narrow drop-down buttons.
const std::vector<const char*>& ToolbarDropDownButtons();
// The 30 buttons that are flat unless highlighted.
const std::vector<const char*>& HighlightedToolbarButtons();

// The button group of a preset (1 archive, 2 file, 3 images): its panel and its buttons in order;
// an empty panel name for another preset.
struct ToolbarGroup {
    const char* panel;
    std::vector<const char*> buttons;
};
ToolbarGroup ToolbarGroupOf(int preset);

// The compact buttons shown in the address bar for a size choice (4 compact) and a preset; the
// other size choices show none.
struct CompactBar {
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
    const char* rightAnchor = "";
    bool moreItemsShown = false; // the add, convert and extract entries of the more menu
};
CompactBar CompactBarOf(int sizeChoice, int preset);
const std::vector<const char*>& CompactBarButtons();

// Icon size of the large style: 40% of the scale, stepped to 40, 48, 64 or 80.
int ToolbarIconSize(int uiScalePercent);
// Height of the large style's bar: the icon size + 34% of the scale.
int LargeToolbarHeight(int uiScalePercent);
// percent of the scale, truncated.
int PercentOfScale(int uiScalePercent, int percent);
// A button fitted to its caption of width captionWidth.
int FittedButtonWidth(int captionWidth, int margin, bool bothSides);
// The maker's icon file: share + "icons/velmor/" + name + "-" + size + ".png".
std::string MakerIconPath(const std::string& shareFolder, std::string_view name, int size);

// The bars from the top, by the two swap settings.
std::array<const char*, 4> BarOrder(bool swapToolbar, bool swapTabBar);

// The password indicators: set when a password or, failing that, a keyfile is given.
struct PasswordIndicators {
    bool set = false;
    const char* picture = "16-password-notset.png";
    int caption = 672;    // the five menu items; " *" appended when set
    int statusHint = 686; // hint of the status bar's button
    bool archiveButtonShown = false;
    int archiveHint = 723;
};
PasswordIndicators PasswordIndicatorsFor(std::string_view password, std::string_view keyfile,
                                         std::string_view formatWord, std::string_view backendKey);
// The five menu items that show the password state.
const std::vector<const char*>& PasswordMenuItems();

// Title tabs: the holder's fill and the label's colour for a state, tab style and highlight.
enum class TabFill {
    BarColor,
    TabColor,
    LinkColor,
    HoverColor,
    WindowColor
};
enum class TabState {
    Normal,
    Hover,
    Selected
};
struct TabPaint {
    TabFill fill;
    bool linkTextColour; // else the default font colour
};
bool IsLinkTabStyle(int tabStyle);
TabPaint TitleTabPaint(TabState state, int tabStyle, int highlight);
