#pragma once

#include "appearance/ThemeSettings.h"

#include <array>
#include <string>
#include <vector>

// The eleven-line value block that ends every theme.txt and forms lines 2 to 12 of conf.txt:
// theme folder, opacity, five colour texts, the style digits, zoom, spacing, temperature.
inline constexpr size_t kThemeBlockLineCount = 11;

// Splits the style-digit line. A line shorter than ten characters gives 0,0,0,0,1,0,2,0,0,0; else
// its first ten characters are converted one by one. False at the first character that is not a
// digit: the digits before it are stored, the rest keep their values.
bool ParseThemeDigits(const std::string& text, std::array<int, kThemeDigitCount>& digits);
// The ten values as decimal text without separators (a value of 10 or more takes two places).
std::string FormatThemeDigits(const std::array<int, kThemeDigitCount>& digits);

// A stored folder or path text with either separator, in the form the program keeps ("/").
std::string ThemePathText(std::string stored);

// Reads the block from its eleven lines (missing lines read as empty) into values, in line order.
// False at the first line that cannot be converted (an opacity that is no number in 0..255, a
// non-digit among the first ten characters of the digit line, a non-number in lines 9 to 11); the
// values before it are stored, the later ones are left alone.
bool ParseThemeValueBlock(const std::vector<std::string>& lines, ThemeValues& values);
// The eleven lines of the block, the folder written with "/".
std::vector<std::string> FormatThemeValueBlock(const ThemeValues& values);
