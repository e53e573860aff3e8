/*
 * Turns a measured control height and the theme's values into pixel sizes. The height becomes a
 * snapped percentage, which scales the bars, columns and rows; that percentage times the zoom
 * scales the image cells. The results go into a struct the caller owns, so a size that is skipped
 * keeps its earlier value.
 */
#include "appearance/Scaling.h"

#include <utility>

namespace {

// Row heights and small image cells by small icon size (16, 18, 20, 24, 28 and 32 pixel icons).
constexpr std::array<int, 6> kRowBase = {18, 20, 22, 26, 30, 34};
// Shares its index with kRowBase, where each entry is the icon size plus 2; the range check below
// uses kRowBase's length for both, so the two must stay equally long.
constexpr std::array<int, 6> kSmallCellBase = {16, 18, 20, 24, 28, 32};
constexpr std::array<int, 7> kColumnWidths = {240, 72, 72, 72, 144, 48, 100};

} // namespace

// Multiplies in 64 bits before dividing, so small sizes keep their precision: 30 at 125 % is 3750
// / 100 = 37.
int ScaleByPercent(int64_t value, int64_t percent) {
    return static_cast<int>(value * percent / 100);
}

int SnapScalePercent(int referenceHeight) {
    if (referenceHeight < 3) referenceHeight = 25;
    const int raw = referenceHeight * 4;
    constexpr std::pair<int, int> kSteps[] = {{110, 100}, {135, 125}, {160, 150}, {185, 175},
                                              {220, 200}, {270, 250}, {330, 300}, {440, 400},
                                              {550, 500}, {660, 600}, {880, 800}, {1100, 1000}};
    // The bounds must ascend, because the first one above raw wins. A height of 31 gives 124,
    // which is below 135 and snaps to 125; 34 gives 136 and snaps to 150.
    for (auto [below, snapped] : kSteps)
        if (raw < below) return snapped;
    return raw;
}

void ComputeScaledSizes(ScaledSizes& sizes, int referenceHeight, const ThemeValues& theme) {
    const int dpi = SnapScalePercent(referenceHeight);
    sizes.DpiPercent = dpi;
    // Has to be set before the two cell sizes below, which scale by it. At 150 % with zoom 110 it
    // is 165.
    sizes.UiSizeBase = ScaleByPercent(dpi, theme.zoom);
    for (size_t i = 0; i < kColumnWidths.size(); ++i)
        sizes.DefaultColumnWidths[i] = ScaleByPercent(kColumnWidths[i], dpi);
    sizes.ProgressPanelHeight = ScaleByPercent(8, dpi);
    sizes.LinkLineSize = ScaleByPercent(4, dpi);
    sizes.BarHeight = ScaleByPercent(40, dpi);
    sizes.PageTitleHeight = ScaleByPercent(48, dpi);
    sizes.ToolbarBarHeight = ScaleByPercent(44, dpi);
    sizes.TitleBarHeight = ScaleByPercent(36, dpi);
    sizes.TabHeight = TabBarHeight(theme.digit(ThemeDigit::TabStyle), dpi);
    sizes.ActionBarHeight = ScaleByPercent(48, dpi);

    // With spacing 6, icon index 0 and both scales at 100 this gives row height 24, padding 4,
    // small cell 22 and large cell 108, the same as the struct's defaults.
    const int64_t spacing = theme.spacing;
    const int iconIndex = theme.digit(ThemeDigit::SmallIconSizeIndex);
    const bool knownIconSize = iconIndex >= 0 && iconIndex < static_cast<int>(kRowBase.size());
    if (knownIconSize) sizes.RowHeight = ScaleByPercent(spacing + kRowBase[iconIndex], dpi);
    sizes.CellPadding = ScaleByPercent(spacing / 2 + 1, dpi);
    if (knownIconSize)
        sizes.SmallCellSize = ScaleByPercent(spacing + kSmallCellBase[iconIndex], sizes.UiSizeBase);
    sizes.LargeCellSize = ScaleByPercent(2 * spacing + 96, sizes.UiSizeBase);

    sizes.ListBarButtonSize = ScaleByPercent(int64_t{iconIndex} + 32, dpi);
    sizes.PasswordButtonWidth = ScaleByPercent(int64_t{iconIndex} + 48, dpi);
    sizes.StyleButtonWidth = ScaleByPercent(48, dpi);
}

int TabBarHeight(int titleStyle, int percent) {
    // Styles 2 and 5 get the taller bar: at 150 % they are 45 pixels high, the others 36.
    return ScaleByPercent(titleStyle == 2 || titleStyle == 5 ? 30 : 24, percent);
}
