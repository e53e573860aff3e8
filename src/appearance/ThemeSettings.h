#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// The built-in theme, which ships under the program's share folder.
inline constexpr const char* kBuiltInThemeName = "main-embedded";
inline constexpr const char* kBuiltInThemeFolder = "themes/main-embedded/";
inline constexpr const char* kBuiltInThemePath = "themes/main-embedded/theme.txt";
// The built-in text accent: the first on a dark system window colour, the second on a light one.
inline constexpr const char* kTextAccentOnDark = "$00008AFF";
inline constexpr const char* kTextAccentOnLight = "$00006AD9";

// Places of the ten style choices in ThemeValues::styleDigits, in the order of the digit line.
enum class ThemeDigit : size_t {
    AltGridColor,         // 0..1 alternate row colour of the grids
    TabHighlightStyle,    // 0..5 colour scheme of highlighted tabs
    ToolbarColorStyle,    // 0..8 tool bar colour
    CenteredToolbar,      // 0..1 tool bar buttons centred
    AddressFieldStyle,    // 0..3 address field colour
    AddressBarColorStyle, // 0..8 address bar colour
    TabStyle,             // 0..5 buttons, links, tabs, each also centred
    SmallIconSizeIndex,   // 0..5 for 16, 18, 20, 24, 28, 32 pixels
    Contrast,             // 0..8, the contrast track bar's position + 4
    AddressBarFrame,      // 0..2 none, underline, full frame
};
inline constexpr size_t kThemeDigitCount = 10;

// The eleven values that describe the look of the program: the theme folder, the window opacity,
// five colours, ten single-digit style choices and three integers. conf.txt keeps the user's
// current values; each theme's theme.txt keeps that theme's own values.
struct ThemeValues {
    std::string themeFolder = kBuiltInThemeFolder; // relative to the theme base folder
    uint8_t opacity = 100;                         // percent
    // Colour texts: a colour name such as "clWindow", or "$" and 8 upper-case hex digits 00BBGGRR.
    std::string color1 = "$00008AFF";       // application accent
    std::string color2 = "clWindow";        // form colour
    std::string color3 = kTextAccentOnDark; // text accent; kTextAccentOnLight on a light system
    std::string color4 = "clAppWorkspace";  // stored and handed on, colours nothing
    std::string color5 = "clWindowText";    // as color4
    // Alternate grid colour, tab highlight, tool bar colour, centred tool bar, address field
    // colour, address bar colour, tab style, small icon size index, contrast, address field box
    // style.
    std::array<int, kThemeDigitCount> styleDigits = {0, 0, 0, 0, 1, 0, 2, 0, 4, 0};
    int32_t zoom = 100;      // percent
    int32_t spacing = 6;     // 6, 12, 18 or 24
    int32_t temperature = 0; // colour temperature, -4..4

    int& digit(ThemeDigit which) { return styleDigits[static_cast<size_t>(which)]; }
    int digit(ThemeDigit which) const { return styleDigits[static_cast<size_t>(which)]; }
    bool operator==(const ThemeValues&) const = default;
};

// The selected theme and the two value sets side by side: what the windows show now, and what the
// selected theme provides (restored by the "Reset" labels, adopted when a theme is selected).
struct ThemeSettings {
    std::string themeName = kBuiltInThemeName;
    std::string themeAuthor;
    std::string themeLicence;
    // theme.txt of the theme, relative to the theme's base folder; line 1 of conf.txt.
    std::string themePath = kBuiltInThemePath;
    ThemeValues current;
    ThemeValues fileValues;
};
