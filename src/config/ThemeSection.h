#pragma once

#include "appearance/ThemeSettings.h"
#include "config/ConfLines.h"

// The eleven-line theme block of conf.txt (lines 2 to 12), the same block that ends theme.txt.

// Reads the next eleven lines into theme.current. False (and the reader failed) on a read error:
// an empty first line, an opacity that is no number in 0..255, a non-digit among the first ten
// characters of the digit line, or a non-number in lines 9 to 11; the values read before it stay.
// A folder line beginning with "r" (an older layout), or one that does not lie below a themes
// folder, gives the built-in folder. While the built-in theme is selected the built-in text accent
// follows the system: systemWindowIsLight means the system window colour's average of red, green
// and blue is above 128. The values read are then held within their controls' ranges. The caller
// recomputes the scaled sizes from the new zoom.
bool ReadThemeSection(ConfLineReader& reader, ThemeSettings& theme, bool systemWindowIsLight);
// Writes the current values as eleven lines.
void WriteThemeSection(ConfLineWriter& writer, const ThemeSettings& theme);
// Writes the theme's file values as eleven lines.
void WriteDefaultThemeSection(ConfLineWriter& writer, const ThemeSettings& theme);
