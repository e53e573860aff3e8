/*
 * Checks how a reference text height becomes a scale percentage, how that percentage, the zoom and
 * the spacing produce the control sizes, and which palette colours each tab highlight style takes.
 * ComputeScaledSizes updates a caller's struct in place, so a size it has no rule for keeps the
 * value of the preceding call.
 */
#include "appearance/Scaling.h"

#include "appearance/InterfaceLook.h"

#include <gtest/gtest.h>

namespace scaling_tests {

// The height times four is snapped to a listed step: 27 gives 108 and falls to 100, 28 gives 112
// and rises to 125. Tiny heights stay at 100. Past the last step the product is used as it is, so
// 274 (1096) still gives 1000 but 275 gives 1100.
TEST(SnapScalePercent, SnapsFourTimesTheReferenceHeight) {
    const struct {
        int height;
        int percent;
    } cases[] = {{25, 100},  {0, 100},    {2, 100},    {27, 100},  {28, 125},  {30, 125},
                 {33, 125},  {34, 150},   {36, 150},   {44, 175},  {50, 200},  {54, 200},
                 {55, 250},  {67, 250},   {68, 300},   {100, 400}, {137, 500}, {164, 600},
                 {219, 800}, {274, 1000}, {275, 1100}, {300, 1200}};
    for (const auto& c : cases)
        EXPECT_EQ(SnapScalePercent(c.height), c.percent) << c.height;
}

TEST(ComputeScaledSizes, DerivesEverySizeFromDpiZoomAndSpacing) {
    ThemeValues theme;
    theme.spacing = 6;
    theme.zoom = 100;
    ScaledSizes sizes;
    // At 100 % a row is 6 + 18 = 24, a small cell 6 + 16 = 22 and a large cell 2 * 6 + 96 = 108.
    ComputeScaledSizes(sizes, 25, theme);
    EXPECT_EQ(sizes.DpiPercent, 100);
    EXPECT_EQ(sizes.RowHeight, 24);
    EXPECT_EQ(sizes.SmallCellSize, 22);
    EXPECT_EQ(sizes.LargeCellSize, 108);
    EXPECT_EQ(sizes.CellPadding, 4);
    EXPECT_EQ(sizes.BarHeight, 40);
    EXPECT_EQ(sizes.TabHeight, 30) << "the default tab style 2 draws tabs";

    theme.zoom = 80;
    theme.spacing = 12;
    theme.digit(ThemeDigit::SmallIconSizeIndex) = 5;
    theme.digit(ThemeDigit::TabStyle) = 1;
    ComputeScaledSizes(sizes, 36, theme); // 150 %
    EXPECT_EQ(sizes.DpiPercent, 150);
    // The zoom applies on top of the DPI scale: 150 * 80 / 100 = 120. Icon cells use this 120,
    // while rows, bars and padding use the plain 150.
    EXPECT_EQ(sizes.UiSizeBase, 120);
    EXPECT_EQ(sizes.TabHeight, 36);
    EXPECT_EQ(sizes.TitleBarHeight, 54);
    EXPECT_EQ(sizes.RowHeight, (12 + 34) * 150 / 100);
    EXPECT_EQ(sizes.SmallCellSize, (12 + 32) * 120 / 100);
    EXPECT_EQ(sizes.LargeCellSize, (24 + 96) * 120 / 100);
    // Integer division drops the fraction: 1050 / 100 gives 10.
    EXPECT_EQ(sizes.CellPadding, 7 * 150 / 100);
    EXPECT_EQ(sizes.ListBarButtonSize, 37 * 150 / 100);
    EXPECT_EQ(sizes.DefaultColumnWidths[0], 360);

    // An icon size outside the list keeps the row height and the small cells.
    const int row = sizes.RowHeight;
    const int small = sizes.SmallCellSize;
    theme.digit(ThemeDigit::SmallIconSizeIndex) = 6;
    // The scale returns to 100 %, yet the row stays at 69 and the small cell at 52, while
    // BarHeight is computed anew.
    ComputeScaledSizes(sizes, 25, theme);
    EXPECT_EQ(sizes.RowHeight, row);
    EXPECT_EQ(sizes.SmallCellSize, small);
    EXPECT_EQ(sizes.BarHeight, 40);
}

// Every palette entry has its own small number, so a colour taken from the wrong source shows in
// the failure. Styles 0, 2 and 3 draw on form shades, 1, 4 and 5 on accent shades.
TEST(ComputeTabColors, ChoosesTheColoursOfEachHighlightStyle) {
    ThemePalette palette;
    palette.paletteAccent = 0x10;
    palette.accentShade1 = 0x11;
    palette.accentShade3 = 0x13;
    palette.accentShade5 = 0x15;
    palette.accentShade7 = 0x17;
    palette.formShade1Text = "$00000021";
    palette.formShade2Text = "$00000022";
    palette.formShade3Text = "$00000023";
    palette.formShade4Text = "$00000024";
    palette.formShade64 = 0x64;
    const ThemeColor form = 0xF0;
    const struct {
        int style;
        TabColors colors;
    } cases[] = {{0, {form, form, 0x23, 0x64, 0x21}}, {1, {form, form, 0x13, 0x10, 0x15}},
                 {2, {0x22, 0x22, 0x23, 0x64, 0x21}}, {3, {0x23, 0x23, 0x24, 0x64, 0x22}},
                 {4, {0x15, 0x15, 0x13, 0x10, 0x17}}, {5, {0x13, 0x13, 0x11, 0x10, 0x15}}};
    for (const auto& c : cases) {
        auto colors = ComputeTabColors(c.style, form, palette);
        ASSERT_TRUE(colors.has_value()) << c.style;
        EXPECT_EQ(colors->titleBar, c.colors.titleBar) << c.style;
        EXPECT_EQ(colors->line, c.colors.line) << c.style;
        EXPECT_EQ(colors->fill, c.colors.fill) << c.style;
        EXPECT_EQ(colors->selected, c.colors.selected) << c.style;
        EXPECT_EQ(colors->hover, c.colors.hover) << c.style;
    }
    // Styles outside 0..5 give no colours at all, so callers must test the result before using it.
    EXPECT_FALSE(ComputeTabColors(6, form, palette).has_value());
    EXPECT_FALSE(ComputeTabColors(-1, form, palette).has_value());

    EXPECT_EQ(GridAlternateColor(1, form, palette), 0x22u);
    EXPECT_EQ(GridAlternateColor(0, form, palette), form);
}

TEST(InterfaceLook, OpacityAlphaAndLinkStyles) {
    // The three values fit 155 + opacity, so even the lowest setting stays well visible.
    EXPECT_EQ(OpacityAlpha(1), 156);
    EXPECT_EQ(OpacityAlpha(80), 235);
    EXPECT_EQ(OpacityAlpha(100), 255);
    for (int style : {1, 4})
        EXPECT_TRUE(TitleTabsAreLinks(style));
    for (int style : {0, 2, 3, 5})
        EXPECT_FALSE(TitleTabsAreLinks(style));
}

} // namespace scaling_tests
