#pragma once

#include "appearance/ThemeSettings.h"
#include "config/ConfLines.h"

// The eleven-line theme block of conf.txt (lines 2 to 12) and of theme.txt.

// Reads the next eleven lines into theme.current. False (and the reader failed) on a read error.
// systemWindowIsLight: the system window colour's average of red, green and blue is above 128.
bool ReadThemeSection(ConfLineReader& reader, ThemeSettings& theme, bool systemWindowIsLight);
// Writes the current values as eleven lines.
void WriteThemeSection(ConfLineWriter& writer, const ThemeSettings& theme);
// Writes the theme's file values as eleven lines.
void WriteDefaultThemeSection(ConfLineWriter& writer, const ThemeSettings& theme);
