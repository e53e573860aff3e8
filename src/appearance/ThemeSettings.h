#pragma once

#include <array>
#include <cstdint>
#include <string>

// The eleven values that describe the look of the program: the theme folder, the window opacity,
// five colours, ten single-digit style choices and three integers. conf.txt keeps the user's current
// values; each theme's theme.txt keeps that theme's own values.
struct ThemeValues {
    std::string themeFolder = "themes/main-embedded/"; // relative to the theme base folder
    uint8_t opacity = 100;                             // percent
    // Colour texts: a system colour name such as "clWindow", or "$" and 8 upper-case hex digits.
    std::string color1 = "$00008AFF"; // application accent
    std::string color2 = "clWindow";  // form colour
    std::string color3 = "$00008AFF"; // text accent; "$00006AD9" on a light system window colour
    std::string color4 = "clAppWorkspace";
    std::string color5 = "clWindowText";
    // Alternate grid colour, tab highlight, tool bar colour, centred tool bar, address field colour,
    // address bar colour, tab style, small icon size index, contrast, address field box style.
    std::array<int, 10> styleDigits = {0, 0, 0, 0, 1, 0, 2, 0, 4, 0};
    int32_t zoom = 100;      // percent
    int32_t spacing = 6;     // 6, 12, 18 or 24
    int32_t temperature = 0; // colour temperature
};

// The two sets side by side: what the windows show now, and what the selected theme provides.
struct ThemeSettings {
    std::string themeName = "main-embedded";
    ThemeValues current;
    ThemeValues fileValues;
};
