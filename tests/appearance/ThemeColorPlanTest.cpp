/*
 * Checks how theme settings become a full colour plan, and how the theme dialog's items map to
 * stored values. ComputeThemeColors first settles the three base colour texts, then derives the
 * accent and form shades, from which the bars and the address field take their colours by style.
 * Most expectations are written in terms of the computed palette, so they test which shade is
 * chosen and not its exact RGB value. The last tests cover item indexes and light presets.
 */
#include "appearance/ThemeColorPlan.h"

#include "appearance/ThemeControls.h"

#include <gtest/gtest.h>

namespace theme_color_plan_tests {

namespace {

// Form shades are kept in the palette as texts and accent shades as colours, so the texts are
// parsed before comparing. The text must be a valid colour, since the optional is read directly.
ThemeColor C(const std::string& text) {
    return *ColorFromText(text);
}

// Returns a fresh copy for each use, because ComputeThemeColors can write to the values it is
// given, as the clForm test shows.
ThemeValues BuiltIn() {
    ThemeValues values;
    values.color3 = kTextAccentOnLight;
    return values;
}

TEST(ThemeColorPlan, BarColoursByStyle) {
    ThemeValues values = BuiltIn();
    const ThemePalette p = ComputeThemeColors(values, SystemColors{}, 0, false).palette;
    const ThemeColor f = p.paletteFormColor;
    struct Case {
        int style;
        ThemeColor background;
        ThemeColor separator;
    };
    // Styles 0 to 4 step through the form colour and its shades, 5 to 8 through the accent shades.
    // The separator is taken from a different shade than the background, so the line stays
    // visible.
    const Case cases[] = {
        {0, f, C(p.formShade3Text)},
        {1, C(p.formShade1Text), C(p.formShade3Text)},
        {2, C(p.formShade2Text), C(p.formShade3Text)},
        {3, C(p.formShade3Text), C(p.formShade4Text)},
        {4, C(p.formShade4Text), C(p.formShade6Text)},
        {5, p.accentShade7, p.accentShade3},
        {6, p.accentShade5, p.accentShade3},
        {7, p.accentShade3, p.accentShade1},
        {8, p.accentShade1, p.paletteAccent}, // only a theme file can choose 8
    };
    for (const Case& c : cases) {
        const auto bar = BarColorsForStyle(p, c.style);
        ASSERT_TRUE(bar.has_value()) << c.style;
        EXPECT_EQ(bar->background, c.background) << c.style;
        EXPECT_EQ(bar->separator, c.separator) << c.style;
    }
    // The style digit can come from a theme file, so a number outside 0..8 yields no colours and
    // does not index past the choices.
    EXPECT_FALSE(BarColorsForStyle(p, 9).has_value());
    EXPECT_FALSE(BarColorsForStyle(p, -1).has_value());
}

// The two bars read separate digits: 8 puts the tool bar on an accent shade while 2 keeps the list
// bar on a form shade. Different styles are used so that a mix-up of the digits would fail.
TEST(ThemeColorPlan, ToolBarAndListBarFollowTheirOwnStyles) {
    ThemeValues values = BuiltIn();
    values.digit(ThemeDigit::ToolbarColorStyle) = 8;
    values.digit(ThemeDigit::AddressBarColorStyle) = 2;
    const ThemeColorPlan plan = ComputeThemeColors(values, SystemColors{}, 0, false);
    EXPECT_EQ(plan.toolbar->background, plan.palette.accentShade1);
    EXPECT_EQ(plan.listBar->background, C(plan.palette.formShade2Text));
}

// Each style is computed twice, with frame 2 in the full layout and with frame 0 in the compact
// one. The shades come from the first plan and also judge the second, since frame and layout do
// not alter them.
TEST(ThemeColorPlan, AddressFieldByStyleFrameAndLayout) {
    for (int style = 0; style <= 3; ++style) {
        ThemeValues values = BuiltIn();
        values.digit(ThemeDigit::AddressFieldStyle) = style;
        values.digit(ThemeDigit::AddressBarFrame) = 2;
        const ThemeColorPlan full = ComputeThemeColors(values, SystemColors{}, 1, false);
        values.digit(ThemeDigit::AddressBarFrame) = 0;
        const ThemeColorPlan none = ComputeThemeColors(values, SystemColors{}, 1, true);
        const ThemePalette& p = full.palette;
        const ThemeColor f = p.paletteFormColor, s1 = C(p.formShade1Text), s2 = C(p.formShade2Text),
                         s3 = C(p.formShade3Text), s4 = C(p.formShade4Text),
                         s6 = C(p.formShade6Text);
        struct Column {
            ThemeColor brush, penFull, bevel, split, hoverCrumbs, hover, rest;
            std::string text;
        };
        // One row per style, in style order, as the array is indexed by it. Styles 0 and 1 use
        // form shades, 2 is filled with an accent shade, and 3 keeps the form colour as its fill
        // but takes accents for the rest.
        const Column columns[] = {
            {f, s3, s6, s3, s3, s2, s1, p.formShade8Text},
            {s2, s3, s6, s6, s6, s4, s3, p.formShade8Text},
            {p.accentShade5, p.accentShade3, p.accentShade1, p.accentShade1, p.accentShade2,
             p.accentShade3, p.accentShade4, p.accentShadeText},
            {f, p.accentShade5, p.accentShade1, p.accentShade1, p.accentShade3, p.accentShade6,
             p.accentShade7, p.accentShadeText},
        };
        const Column& want = columns[style];
        EXPECT_EQ(full.addressField.fieldBrush, want.brush) << style;
        EXPECT_EQ(full.addressField.fieldPen, want.penFull) << style;
        // Without a frame the pen takes the fill colour, so the outline disappears into the field.
        EXPECT_EQ(none.addressField.fieldPen, want.brush) << style;
        EXPECT_EQ(full.addressField.framePen, want.bevel) << style;
        EXPECT_EQ(full.addressField.searchSplitter, want.split) << style;
        EXPECT_EQ(full.palette.addressHoverColor, want.hoverCrumbs) << style;
        EXPECT_EQ(none.palette.addressHoverColor, want.hover) << style; // compact
        EXPECT_EQ(full.palette.addressRestColor, want.rest) << style;
        EXPECT_EQ(full.palette.addressBarColorText, want.text) << style;
        EXPECT_TRUE(full.addressFrameVisible);
        EXPECT_FALSE(none.addressFrameVisible);
    }
}

// The text accent cannot be the form colour, so the replacement is written back into the caller's
// values as well as used in the palette. The text is ordered blue, green, red: $00006AD9 is red
// D9, green 6A, blue 00.
TEST(ThemeColorPlan, FormTextAccentIsReplacedBeforeThePalette) {
    ThemeValues values = BuiltIn();
    values.color3 = "clForm";
    const ThemeColorPlan plan = ComputeThemeColors(values, SystemColors{}, 0, false);
    EXPECT_EQ(values.color3, "$00006AD9");
    EXPECT_EQ(plan.palette.paletteTextAccent, RgbColor(0xD9, 0x6A, 0x00));
}

TEST(ThemeColorPlan, UnknownColourTextsFallBackToTheBuiltInColours) {
    ThemeValues values = BuiltIn();
    values.color1 = "clNoSuch";
    values.color2 = "";
    values.color3 = "$XYZ";
    // The dollar sign announces hex digits and XYZ are none, so this text fails to parse just as
    // the unknown name does.
    SystemColors dark;
    dark[SystemColor::Window] = RgbColor(0x20, 0x20, 0x20);
    const ThemeColorPlan plan = ComputeThemeColors(values, dark, 0, false);
    EXPECT_EQ(plan.palette.paletteAccent, RgbColor(0xFF, 0x8A, 0x00));
    // The fallback stays a reference to the system window colour and is not resolved to 20 20 20
    // here. That dark window is nevertheless why the text accent below is the bright one.
    EXPECT_EQ(plan.palette.paletteFormColor, SystemColorValue(SystemColor::Window));
    EXPECT_EQ(plan.palette.paletteTextAccent, RgbColor(0xFF, 0x8A, 0x00));
    // Shades are derived after the fallback, so they follow the replacement accent.
    EXPECT_EQ(plan.palette.accentShade1, ShadeColor(RgbColor(0xFF, 0x8A, 0x00), -40, 0));
}

TEST(ThemeControls, ItemsShownForValues) {
    EXPECT_EQ(ZoomItemIndex(50), 0);
    EXPECT_EQ(ZoomItemIndex(87), 3);
    EXPECT_EQ(ZoomItemIndex(113), 5);
    EXPECT_EQ(ZoomItemIndex(200), 9);
    EXPECT_EQ(ZoomItemIndex(90), 4);
    EXPECT_EQ(SpacingItemIndex(6), 0);
    EXPECT_EQ(SpacingItemIndex(18), 2);
    // 13 is not an offered spacing and falls back to the first item, not to the nearest one.
    EXPECT_EQ(SpacingItemIndex(13), 0);
    // The combo box lists the styles in another order: style 1 is item 2, style 2 is item 3 and
    // style 3 is item 1. The two functions must stay inverses, or reopening the dialog would show
    // a different style.
    const int items[] = {0, 2, 3, 1};
    for (int style = 0; style <= 3; ++style) {
        EXPECT_EQ(AddressFieldItemIndex(style), items[style]);
        EXPECT_EQ(AddressFieldStyleOfItem(items[style]), style);
    }
    // The track bar is centred on contrast 4, so position is contrast minus 4.
    EXPECT_EQ(ContrastTrackPosition(4), 0);
    EXPECT_EQ(ContrastOfTrackPosition(-4), 0);
}

TEST(ThemeControls, ValuesStoredForItems) {
    // Items outside 0..9, such as -1 for no selection, store a zoom of 100. Spacing differs: an
    // item outside 0..3 gives no value, so the caller can leave the old one.
    const std::pair<int, int> zooms[] = {{0, 50},  {3, 87},   {5, 113},
                                         {9, 200}, {-1, 100}, {10, 100}};
    for (const auto& [item, zoom] : zooms)
        EXPECT_EQ(ZoomOfItem(item), zoom) << item;
    EXPECT_EQ(SpacingOfItem(0), 6);
    EXPECT_EQ(SpacingOfItem(3), 24);
    EXPECT_FALSE(SpacingOfItem(-1).has_value());
    EXPECT_FALSE(SpacingOfItem(4).has_value());
}

// The lightdim and lightlow presets shade the window by a fixed amount; the others scale its
// channels first and then pass through ShadeColor with amount 0, which still applies the
// temperature.
TEST(ThemeControls, LightPresetsStartFromTheThemeWindowColour) {
    const ThemeColor window = RgbColor(200, 210, 220);
    EXPECT_EQ(LightPresetColor("lightdim", window, 0), ShadeColor(window, -16, 0));
    EXPECT_EQ(LightPresetColor("lightlow", window, 2), ShadeColor(window, -72, 2));
    // The expected colour is built with the same helpers and float factors, so rounding agrees and
    // only the factors are under test.
    const ThemeColor mocha = ShadeColor(ScaleColorChannels(window, 0.90f, 0.89f, 0.89f), 0, 0);
    EXPECT_EQ(LightPresetColor("lightmocha", window, 0), mocha);
    EXPECT_EQ(LightPresetColor("lightgraphite", window, 0),
              ShadeColor(ScaleColorChannels(window, 0.88f, 0.90f, 0.90f), 0, 0));
    // A warmer temperature moves red further.
    EXPECT_EQ(LightPresetColor("lightplum", window, 1),
              ShadeColor(ScaleColorChannels(window, 0.92f, 0.90f, 0.92f), 0, 1));
    EXPECT_EQ(LightPresetColor("lightsenape", window, 0),
              ShadeColor(ScaleColorChannels(window, 0.90f, 0.90f, 0.88f), 0, 0));
    EXPECT_FALSE(LightPresetColor("lightblue", window, 0).has_value());
    // A system colour is resolved first.
    SystemColors system;
    // The table maps Window to the same RGB value, so the indirect colour must give the same
    // preset as the direct one.
    system[SystemColor::Window] = window;
    EXPECT_EQ(LightPresetColor("lightmocha", SystemColorValue(SystemColor::Window), 0, system),
              mocha);
}

} // namespace

} // namespace theme_color_plan_tests
