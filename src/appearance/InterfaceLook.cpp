/*
 * Picks the title tabs' colours and the grids' alternate row colour from a palette the caller
 * supplies. Form shades are stored as text and parsed on each call, while accent shades are used
 * as they are. Nothing is resolved to RGB, so a system colour passed as the form colour comes back
 * as one.
 */
#include "appearance/InterfaceLook.h"

namespace {

// A palette entry held as colour text; an unreadable text falls back to the form colour.
ThemeColor ShadeOf(const std::string& text, ThemeColor formColor) {
    return ColorFromText(text).value_or(formColor);
}

} // namespace

std::optional<TabColors> ComputeTabColors(int tabHighlightStyle, ThemeColor formColor,
                                          const ThemePalette& palette) {
    const ThemeColor f = formColor;
    const ThemeColor fs1 = ShadeOf(palette.formShade1Text, f);
    const ThemeColor fs2 = ShadeOf(palette.formShade2Text, f);
    const ThemeColor fs3 = ShadeOf(palette.formShade3Text, f);
    const ThemeColor fs4 = ShadeOf(palette.formShade4Text, f);
    const ThemeColor fs64 = palette.formShade64;
    const ThemeColor accent = palette.paletteAccent;
    // The braces fill TabColors by position: title bar, line, fill, selected, hover. Reordering
    // the struct's fields would swap colours without a compile error.
    switch (tabHighlightStyle) {
    case 0:
        return TabColors{f, f, fs3, fs64, fs1};
    case 1:
        return TabColors{f, f, palette.accentShade3, accent, palette.accentShade5};
    case 2:
        return TabColors{fs2, fs2, fs3, fs64, fs1};
    case 3:
        return TabColors{fs3, fs3, fs4, fs64, fs2};
    case 4:
        return TabColors{palette.accentShade5, palette.accentShade5, palette.accentShade3, accent,
                         palette.accentShade7};
    case 5:
        return TabColors{palette.accentShade3, palette.accentShade3, palette.accentShade1, accent,
                         palette.accentShade5};
    default:
        return std::nullopt;
    }
}

ThemeColor GridAlternateColor(int altGridColor, ThemeColor formColor, const ThemePalette& palette) {
    // The value 1 alone turns the shade on; 2 or -1 acts like 0.
    if (altGridColor == 1) return ShadeOf(palette.formShade2Text, formColor);
    return formColor;
}
