#pragma once

#include "appearance/ThemePalette.h"
#include "appearance/ThemeSettings.h"

#include <optional>
#include <string>

// Everything the windows are coloured with, computed from the current theme values; the windows
// only apply it.

// Background and separator colour of a bar (the tool bar; the list bar takes the background).
struct BarColors {
    ThemeColor background = 0;
    ThemeColor separator = 0;
};

// The address field's colours for one address field style.
struct AddressFieldColors {
    ThemeColor fieldBrush = 0;     // the shape behind the address field and the address panel
    ThemeColor fieldPen = 0;       // that shape's pen
    ThemeColor framePen = 0;       // the address bar frame, drawn when the frame style is above 0
    ThemeColor searchSplitter = 0; // the splitter beside the search field
};

struct ThemeColorPlan {
    ThemePalette palette;             // with its four applied entries set
    std::optional<BarColors> toolbar; // nothing: a style without colours leaves them unchanged
    std::optional<BarColors> listBar;
    AddressFieldColors addressField;
    bool addressFrameVisible = false;
};

// Bar colours for a tool bar or address bar colour style 0..8; nothing for another value.
std::optional<BarColors> BarColorsForStyle(const ThemePalette& palette, int style);

// The colour a theme colour text stands for; an unknown text gives the built-in colour of that
// place (accent, form or text accent), so a damaged theme cannot make the windows unreadable.
ThemeColor AccentColorOf(const ThemeValues& values);
ThemeColor FormColorOf(const ThemeValues& values);
ThemeColor TextAccentColorOf(const ThemeValues& values, const SystemColors& system);

// Computes the palette and the colours of the bars and the address field. A text accent of
// "clForm" is first replaced in current by the built-in light text accent. addressBarLayout and
// addressBarCompact are the browser style's breadcrumb layout (0..2) and compact flag.
ThemeColorPlan ComputeThemeColors(ThemeValues& current, const SystemColors& system,
                                  int addressBarLayout, bool addressBarCompact);

// The address bar's colour for an address field style 0..3; nothing for another value, which
// leaves the bar as it was.
std::optional<ThemeColor> AddressBarColor(const ThemePalette& palette, int addressFieldStyle);
// The address bar's colour while a temporary work folder is shown, for the style the palette was
// computed with.
ThemeColor WorkFolderBarColor(const ThemePalette& palette);
