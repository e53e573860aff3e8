/*
 * Converts a theme's value block between text lines and a ThemeValues, in both directions. Parsing
 * walks the lines in their fixed order and writes each value straight into the caller's object, so
 * a failure leaves it partly updated. Formatting lists the same values in the same order, so the
 * two must change together. Folder texts pass through ThemePathText both ways.
 */
#include "appearance/ThemeValueBlock.h"

#include "util/PathTextHelpers.h"

#include <algorithm>

bool ParseThemeDigits(const std::string& text, std::array<int, kThemeDigitCount>& digits) {
    if (text.size() < kThemeDigitCount) {
        // A missing line arrives here as empty text and takes this branch too; it counts as
        // success, so the numbers after it are still read.
        digits = {0, 0, 0, 0, 1, 0, 2, 0, 0, 0};
        return true;
    }
    for (size_t i = 0; i < kThemeDigitCount; ++i) {
        const char c = text[i];
        if (c < '0' || c > '9') return false;
        digits[i] = c - '0';
    }
    return true;
}

std::string FormatThemeDigits(const std::array<int, kThemeDigitCount>& digits) {
    std::string text;
    for (int value : digits)
        text += std::to_string(value);
    return text;
}

std::string ThemePathText(std::string stored) {
    std::replace(stored.begin(), stored.end(), '\\', '/');
    return stored;
}

bool ParseThemeValueBlock(const std::vector<std::string>& lines, ThemeValues& values) {
    auto line = [&lines](size_t index) -> std::string {
        return index < lines.size() ? lines[index] : std::string();
    };
    values.themeFolder = ThemePathText(line(0));
    // Read into a wider integer first, so that 256 fails the range test instead of becoming 0 in
    // the cast to uint8_t.
    int32_t opacity = 0;
    if (!ParseDecimalInt(line(1), opacity) || opacity < 0 || opacity > 255) return false;
    values.opacity = static_cast<uint8_t>(opacity);
    values.color1 = line(2);
    values.color2 = line(3);
    values.color3 = line(4);
    values.color4 = line(5);
    values.color5 = line(6);
    if (!ParseThemeDigits(line(7), values.styleDigits)) return false;
    return ParseDecimalInt(line(8), values.zoom) && ParseDecimalInt(line(9), values.spacing) &&
           ParseDecimalInt(line(10), values.temperature);
}

std::vector<std::string> FormatThemeValueBlock(const ThemeValues& values) {
    return {ThemePathText(values.themeFolder),
            std::to_string(values.opacity),
            values.color1,
            values.color2,
            values.color3,
            values.color4,
            values.color5,
            FormatThemeDigits(values.styleDigits),
            std::to_string(values.zoom),
            std::to_string(values.spacing),
            std::to_string(values.temperature)};
}
