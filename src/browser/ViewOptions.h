#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The browser's view styles, icon-size presets and the zoom items of the style menu.
namespace browser {

struct IconSizePresetRow {
    int32_t smallSize; // report and list views
    int32_t largeSize; // icon view (and its thumbnails)
    const char* menuItem;
};
inline constexpr int kIconSizePresetCount = 7;
const std::array<IconSizePresetRow, kIconSizePresetCount>& IconSizePresets();
// The preset's row; nothing for a value outside 0 to 6.
std::optional<IconSizePresetRow> IconSizePresetOf(int32_t preset);

// The icon size the list shows at: the small size in the report (0) and list (1) views, the
// large one in the icon view (2).
int32_t CurrentIconSize(int32_t viewStyle, int32_t smallSize, int32_t largeSize);

// A view preset: the style of the last preset (1 report, 2 list, 3 icons) with a size preset.
// Thumbnails are on in the icon view, and in the report and list views from preset 3 on.
struct ViewPresetChoice {
    int32_t viewStyle = 0;
    int32_t thumbnails = 0;
};
ViewPresetChoice ChooseViewPreset(int32_t lastViewPreset, int32_t sizePreset);

// The percent each zoom item of the style menu stores (not always its caption: "90%" is 87).
struct ZoomItem {
    const char* menuItem;
    const char* caption;
    int32_t percent;
};
inline constexpr int kZoomItemCount = 10;
const std::array<ZoomItem, kZoomItemCount>& ZoomItems();

} // namespace browser
