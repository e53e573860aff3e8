#pragma once

#include "appearance/ThemeColors.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>

// How the theme settings page shows the current values: item indexes of its lists.

// The zoom list's items "50%" to "200%" store these; "90%" and "110%" store 87 and 113.
inline constexpr std::array<int, 10> kZoomItemPercents = {50,  67,  80,  87,  100,
                                                          113, 125, 150, 175, 200};
// The spacing list's items "Small", "Medium", "Large", "Maximum".
inline constexpr std::array<int, 4> kSpacingItemValues = {6, 12, 18, 24};

// The zoom item of a zoom percentage; "100%" for a value the list does not hold.
int ZoomItemIndex(int zoomPercent);
// The spacing item of a spacing; "Small" for a value the list does not hold.
int SpacingItemIndex(int spacing);
// The address field list shows its styles in the order 0, 3, 1, 2.
int AddressFieldItemIndex(int addressFieldStyle);
int AddressFieldStyleOfItem(int itemIndex);
// The contrast track bar runs -4..4; the stored contrast is its position + 4.
inline int ContrastTrackPosition(int contrast) {
    return contrast - 4;
}
inline int ContrastOfTrackPosition(int position) {
    return position + 4;
}

// The zoom percentage of a zoom item; 100 for no item or an unknown one.
int ZoomOfItem(int itemIndex);
// The spacing of a spacing item; nothing for no item (the spacing stays).
std::optional<int> SpacingOfItem(int itemIndex);

// The light variants of the window colour, by their menu item: "lightdim", "lightlow",
// "lightgraphite", "lightmocha", "lightplum", "lightsenape". Each starts from the theme's own
// window colour, so one chosen after another does not build on it. Nothing for another name.
std::optional<ThemeColor> LightPresetColor(const std::string& preset, ThemeColor themeWindowColor,
                                           int temperature, const SystemColors& system = {});
