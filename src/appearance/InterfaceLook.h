#pragma once

#include "appearance/ThemeColors.h"
#include "appearance/ThemePalette.h"

#include <optional>

// Looks that are not plain colours: the title tabs' colours and style, the grids' alternate row
// colour and the windows' opacity.

// The four colours of the title tabs and the colour of the bars that hold them.
struct TabColors {
    ThemeColor titleBar = 0;
    ThemeColor line = 0;     // outline of a tab marker
    ThemeColor fill = 0;     // an unselected marker
    ThemeColor selected = 0; // the selected marker
    ThemeColor hover = 0;    // the marker under the mouse
};

// What the windows with title tabs of their own (password manager, task window) keep of the main
// window's tab look.
struct TabLook {
    int tabStyle = 2;
    int tabHighlightStyle = 0;
    TabColors colors;
};

// The tab colours for a highlight style 0..5 (window colour and button colour, window colour and
// accent colour, button colour, dark button colour, accent colour, dark accent colour); nothing for
// another value, so the colours stay as they were. formColor is the form colour F.
std::optional<TabColors> ComputeTabColors(int tabHighlightStyle, ThemeColor formColor,
                                          const ThemePalette& palette);

// Tab styles 1 and 4 draw the tabs as links with underlines, the others as tab markers.
inline bool TitleTabsAreLinks(int tabStyle) {
    return tabStyle == 1 || tabStyle == 4;
}

// The button styles (0 and 3) draw rounded tab markers with their labels spaced from the edges;
// tabs and links are plain rectangles.
inline constexpr int kTitleTabSpacing = 6;
inline int TitleTabRadius(int tabStyle) {
    return tabStyle == 0 || tabStyle == 3 ? 6 : 0;
}

// The grids' alternate row colour: a form shade when the alternate colour is on, else the form
// colour itself, so alternate rows look like the others.
ThemeColor GridAlternateColor(int altGridColor, ThemeColor formColor, const ThemePalette& palette);

// The windows' alpha value for an opacity in percent: 1 % gives 156, 100 % gives 255.
inline int OpacityAlpha(int opacityPercent) {
    return opacityPercent + 155;
}
