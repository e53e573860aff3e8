/*
 * Translates stored theme values to list positions on the settings page and back. Each pair of
 * functions reads a single table, forwards by index and backwards through a linear search, so
 * changing a table changes both directions together. Input that a table does not hold ends in a
 * default or in nothing. The last function derives light window colours from a preset name.
 */
#include "appearance/ThemeControls.h"

namespace {

// Indexed by style, holding the item: style 1 sits at item 2, and searching for item 1 gives back
// style 3.
constexpr std::array<int, 4> kAddressFieldItemOfStyle = {0, 2, 3, 1};

template <size_t N> int IndexOf(const std::array<int, N>& values, int value, int otherwise) {
    for (size_t i = 0; i < N; ++i)
        if (values[i] == value) return static_cast<int>(i);
    return otherwise;
}

} // namespace

int ZoomItemIndex(int zoomPercent) {
    // 4 is the position of 100 in kZoomItemPercents, so it must move if items are inserted before
    // it.
    return IndexOf(kZoomItemPercents, zoomPercent, 4);
}

int SpacingItemIndex(int spacing) {
    return IndexOf(kSpacingItemValues, spacing, 0);
}

int AddressFieldItemIndex(int addressFieldStyle) {
    if (addressFieldStyle < 0 || addressFieldStyle > 3) return 0;
    return kAddressFieldItemOfStyle[static_cast<size_t>(addressFieldStyle)];
}

int AddressFieldStyleOfItem(int itemIndex) {
    // An item outside 0 to 3, such as -1 for no selection, becomes style 1.
    return IndexOf(kAddressFieldItemOfStyle, itemIndex, 1);
}

int ZoomOfItem(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(kZoomItemPercents.size())) return 100;
    return kZoomItemPercents[static_cast<size_t>(itemIndex)];
}

std::optional<int> SpacingOfItem(int itemIndex) {
    if (itemIndex < 0 || itemIndex >= static_cast<int>(kSpacingItemValues.size()))
        return std::nullopt;
    return kSpacingItemValues[static_cast<size_t>(itemIndex)];
}

std::optional<ThemeColor> LightPresetColor(const std::string& preset, ThemeColor themeWindowColor,
                                           int temperature, const SystemColors& system) {
    struct Scaled {
        const char* name;
        float red, green, blue;
    };
    static constexpr Scaled kScaled[] = {{"lightgraphite", 0.88f, 0.90f, 0.90f},
                                         {"lightmocha", 0.90f, 0.89f, 0.89f},
                                         {"lightplum", 0.92f, 0.90f, 0.92f},
                                         {"lightsenape", 0.90f, 0.90f, 0.88f}};
    if (preset == "lightdim") return ShadeColor(themeWindowColor, -16, temperature, system);
    if (preset == "lightlow") return ShadeColor(themeWindowColor, -72, temperature, system);
    // Scaling comes first; the shade of 0 is passed so that the temperature still reaches
    // ShadeColor.
    for (const Scaled& scaled : kScaled)
        if (preset == scaled.name)
            return ShadeColor(
                ScaleColorChannels(themeWindowColor, scaled.red, scaled.green, scaled.blue, system),
                0, temperature, system);
    return std::nullopt;
}
