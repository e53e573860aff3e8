#pragma once

#include "appearance/ThemeSettings.h"

#include <string>

// Ranges the theme settings page offers; values outside them never reach the windows.
inline constexpr int kMinZoomPercent = 50;
inline constexpr int kMaxZoomPercent = 200;
inline constexpr int kMinSpacing = 6;
inline constexpr int kMaxSpacing = 24;
inline constexpr int kMinTemperature = -4;
inline constexpr int kMaxTemperature = 4;
inline constexpr int kMaxContrast = 8;

// True for a relative folder or file text below the themes folder, such as "themes/ocean/" or
// "themes/ocean/theme.txt": no absolute path, no "." or ".." part, no empty part, "themes" first.
bool IsBelowThemesFolderText(const std::string& relative);

// Brings every value into the range its settings control offers: a trailing "/" on the folder;
// opacity 0 or above 100 becomes 100; an empty accent becomes the built-in accent; a style choice
// outside its list becomes that choice's default (contrast above 8 becomes 8); zoom, spacing and
// temperature are held within their control's range.
void LimitThemeValues(ThemeValues& values);

// The checks after a theme is loaded, on both value sets.
void ValidateThemeValues(ThemeSettings& theme);
