/*
 * Forces theme values into usable ranges and checks that a path text stays under the themes
 * folder. Style choices run through one table that swaps an outlier for a default, while contrast,
 * zoom, spacing and temperature are clamped to the nearest end. The path check works on text alone
 * and never looks at the disk.
 */
#include "appearance/ThemeLimits.h"

#include <algorithm>

namespace {

struct DigitRange {
    ThemeDigit digit;
    int highest;
    int replacement; // taken when the value is outside 0..highest
};

// The replacement is a default, not the nearest end: a TabStyle of 7 becomes 2, not 5.
constexpr DigitRange kDigitRanges[] = {
    {ThemeDigit::AltGridColor, 1, 0},      {ThemeDigit::TabHighlightStyle, 5, 0},
    {ThemeDigit::ToolbarColorStyle, 8, 0}, {ThemeDigit::CenteredToolbar, 1, 0},
    {ThemeDigit::AddressFieldStyle, 3, 1}, {ThemeDigit::AddressBarColorStyle, 8, 0},
    {ThemeDigit::TabStyle, 5, 2},          {ThemeDigit::SmallIconSizeIndex, 5, 0},
    {ThemeDigit::AddressBarFrame, 2, 0},
};

} // namespace

bool IsBelowThemesFolderText(const std::string& relative) {
    if (relative.empty() || relative.front() == '/' || relative.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    size_t parts = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        if (parts == 0 && part != "themes") return false;
        ++parts;
        // Steps past the slash. For "themes/ocean/" this reaches 13, the text's length, so a
        // trailing slash adds no empty part, while "themes//ocean" yields one and is refused.
        start = end + 1;
    }
    // "themes/" alone counts one part and is refused; something below it must be named.
    return parts >= 2;
}

void LimitThemeValues(ThemeValues& values) {
    if (values.themeFolder.empty() || values.themeFolder.back() != '/') values.themeFolder += '/';
    if (values.opacity == 0 || values.opacity > 100) values.opacity = 100;
    if (values.color1.empty()) values.color1 = "$00008AFF";
    for (const DigitRange& range : kDigitRanges) {
        // A reference into values, so the assignment below changes the caller's set.
        int& value = values.digit(range.digit);
        if (value < 0 || value > range.highest) value = range.replacement;
    }
    // The digit line can hold 9, one step above the track bar's end.
    values.digit(ThemeDigit::Contrast) =
        std::clamp(values.digit(ThemeDigit::Contrast), 0, kMaxContrast);
    values.zoom = std::clamp(values.zoom, kMinZoomPercent, kMaxZoomPercent);
    values.spacing = std::clamp(values.spacing, kMinSpacing, kMaxSpacing);
    values.temperature = std::clamp(values.temperature, kMinTemperature, kMaxTemperature);
}

void ValidateThemeValues(ThemeSettings& theme) {
    LimitThemeValues(theme.fileValues);
    LimitThemeValues(theme.current);
}
