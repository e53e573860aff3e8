#pragma once

#include "appearance/ThemeColors.h"

#include <string>

// The colours every window is painted with, derived from the accent (A), form (F) and text
// accent (T) colours, the colour temperature and the contrast. A light form gets pale tints of
// the accent and darker steps of its own colour; a dark form gets darker accent shades and
// lighter steps, each lightening step starting 24 above the plain step.
struct ThemePalette {
    ThemeColor paletteAccent = 0;  // A as given
    ThemeColor accentContrast = 0; // light: Shade(A, -60); dark: Shade(A, 80)
    ThemeColor accentShade1 = 0;   // light: Shade(A, 100); dark: Shade(A, -40)
    ThemeColor accentShade2 = 0;   // 140 / -60
    ThemeColor accentShade3 = 0;   // 160 / -80
    ThemeColor accentShade4 = 0;   // 185 / -90
    ThemeColor accentShade5 = 0;   // 210 / -100
    ThemeColor accentShade6 = 0;   // 225 / -110
    ThemeColor accentShade7 = 0;   // 240 / -120
    std::string accentShadeText;   // 80 / -30, as colour text
    // Steps of the form colour with the temperature, k the contrast step: light -n*k, dark n*k+24.
    std::string formShade1Text;
    std::string formShade2Text;
    std::string formShade3Text;
    std::string formShade4Text;
    std::string formShade6Text;
    std::string formShade8Text;
    ThemeColor formShade64 = 0;       // light: Shade(F, -64, W); dark: Shade(F, 64, W)
    ThemeColor formShade128 = 0;      // -128 / 128
    ThemeColor paletteTextAccent = 0; // T as given
    ThemeColor textAccentShade = 0;   // light: Shade(T, 160); dark: Shade(T, -80)

    // Set when the colours are applied, not by ComputeThemeShades.
    ThemeColor paletteFormColor = 0;
    std::string addressBarColorText;
    ThemeColor addressHoverColor = 0;
    ThemeColor addressRestColor = 0;
};

// The contrast step k: contrast + 3 below 4, else 2 x contrast - 1.
int ContrastStep(int contrast);

// Fills every palette entry but the four set when the colours are applied.
void ComputeThemeShades(ThemePalette& palette, ThemeColor accent, ThemeColor form,
                        ThemeColor textAccent, int temperature, int contrast,
                        const SystemColors& system = {});
