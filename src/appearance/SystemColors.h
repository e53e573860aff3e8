#pragma once

#include "appearance/ThemeColors.h"

#include <QColor>
#include <QPalette>

// The bridge between the theme's colours and Qt: the system colours a theme names are read from
// the application's palette, and computed theme colours are handed to widgets as QColor.

// The palette entry a system colour stands for.
struct PaletteEntry {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
};
PaletteEntry PaletteEntryOf(SystemColor color);

// Every system colour's current value, read from palette.
SystemColors SystemColorsFromPalette(const QPalette& palette);

// True when the palette's window colour is light (luminance above 128): the built-in text accent
// and the accent adjustment of conf.txt depend on it.
bool SystemWindowIsLight(const QPalette& palette);

// A theme colour (system colours resolved through system) as a QColor.
QColor ToQColor(ThemeColor color, const SystemColors& system);
// A QColor as a theme colour value (00BBGGRR).
ThemeColor FromQColor(const QColor& color);
