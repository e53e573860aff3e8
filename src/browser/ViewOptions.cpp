/*
 * Maps the numbers behind the view menus to icon sizes, view styles, a thumbnail switch and zoom
 * percents, using two fixed tables and a few small rules.
 */
#include "browser/ViewOptions.h"

namespace browser {

const std::array<IconSizePresetRow, kIconSizePresetCount>& IconSizePresets() {
    // The position in the table is the preset number, so preset 3 gives the sizes 48 and 96.
    // Moving a row changes what an existing number means.
    static constexpr std::array<IconSizePresetRow, kIconSizePresetCount> kPresets = {{
        {16, 48, "pmsizesmall"},
        {24, 64, "pmsizemedium"},
        {32, 72, "pmsizelarge"},
        {48, 96, "pmsizelargep"},
        {64, 128, "pmsizelargepp"},
        {72, 144, "pmsizelargeppp"},
        {96, 192, "pmsizelargepppp"},
    }};
    return kPresets;
}

std::optional<IconSizePresetRow> IconSizePresetOf(int32_t preset) {
    if (preset < 0 || preset >= kIconSizePresetCount) return std::nullopt;
    return IconSizePresets()[size_t(preset)];
}

int32_t CurrentIconSize(int32_t viewStyle, int32_t smallSize, int32_t largeSize) {
    return viewStyle == 2 ? largeSize : smallSize;
}

ViewPresetChoice ChooseViewPreset(int32_t lastViewPreset, int32_t sizePreset) {
    ViewPresetChoice choice;
    // A last preset other than 2 or 3 falls back to the report style. With last preset 1 and size
    // preset 3 the style is 0 and thumbnails are still 1.
    choice.viewStyle = lastViewPreset == 2 ? 1 : lastViewPreset == 3 ? 2 : 0;
    choice.thumbnails = choice.viewStyle == 2 || sizePreset >= 3 ? 1 : 0;
    return choice;
}

const std::array<ZoomItem, kZoomItemCount>& ZoomItems() {
    static constexpr std::array<ZoomItem, kZoomItemCount> kItems = {{
        {"mz50", "50%", 50},
        {"mz67", "67%", 67},
        {"mz80", "80%", 80},
        {"mz87", "90%", 87},
        {"mz100", "100%", 100},
        {"mz115", "110%", 113},
        {"mz125", "125%", 125},
        {"mz150", "150%", 150},
        {"mz175", "175%", 175},
        {"mz200", "200%", 200},
    }};
    return kItems;
}

} // namespace browser
