/*
 * Pins the exact colours that ComputeThemeShades derives from an accent, a form and a text colour,
 * and the step size ContrastStep gives it. The form's brightness picks one of two ladders: on a
 * light form accent shades get lighter and form shades darker, on a dark form the reverse. Colours
 * are written as "$00BBGGRR", blue first, so RgbColor(0xFF, 0x8A, 0x00) reads "$00008AFF". The
 * last numbers passed are the temperature, then the contrast, and an optional SystemColors table
 * that resolves system colours.
 */
#include "appearance/ThemePalette.h"

#include <array>
#include <gtest/gtest.h>
#include <string>

namespace theme_palette_tests {

namespace {

constexpr ThemeColor kAccent = RgbColor(0xFF, 0x8A, 0x00); // the built-in accent, $008AFF
// A reference to a system colour, not a fixed value: it resolves to white with the default table
// and to $00202020 with DarkSystem, so the same argument serves both ladders.
constexpr ThemeColor kForm = SystemColorValue(SystemColor::Window);
constexpr ThemeColor kTextAccentLight = RgbColor(0xD9, 0x6A, 0x00);

// Replaces the window colour and leaves the other entries at their defaults.
SystemColors DarkSystem() {
    SystemColors system;
    system[SystemColor::Window] = RgbColor(0x20, 0x20, 0x20);
    return system;
}

// The text must be a valid colour, because the result is used without a check.
ThemeColor C(const char* text) {
    return *ColorFromText(text);
}

// The numbers in the field names are multiples of the contrast step; there is no fifth or seventh.
std::array<std::string, 6> FormSteps(const ThemePalette& p) {
    return {p.formShade1Text, p.formShade2Text, p.formShade3Text,
            p.formShade4Text, p.formShade6Text, p.formShade8Text};
}

// The step grows by 1 up to contrast 4 and by 2 from there on: 7 at 4, 9 at 5, 17 at 9.
TEST(ContrastStep, FromTheContrastValue) {
    const int expected[] = {3, 4, 5, 6, 7, 9, 11, 13, 15, 17};
    for (int contrast = 0; contrast <= 9; ++contrast)
        EXPECT_EQ(ContrastStep(contrast), expected[contrast]) << contrast;
}

// The built-in accent and form colour on a white system window.
TEST(ComputeThemeShades, LightFormWithTheBuiltInColours) {
    ThemePalette p;
    ComputeThemeShades(p, kAccent, kForm, kTextAccentLight, 0, 0);
    EXPECT_EQ(p.paletteAccent, kAccent);
    EXPECT_EQ(p.accentContrast, C("$00006AC3"));
    EXPECT_EQ(p.accentShade1, C("$0064B7FF"));
    EXPECT_EQ(p.accentShade2, C("$008CCAFF"));
    EXPECT_EQ(p.accentShade3, C("$00A0D3FF"));
    EXPECT_EQ(p.accentShade4, C("$00B9DEFF"));
    EXPECT_EQ(p.accentShade5, C("$00D2EAFF"));
    EXPECT_EQ(p.accentShade6, C("$00E1F1FF"));
    EXPECT_EQ(p.accentShade7, C("$00F0F8FF"));
    EXPECT_EQ(p.accentShadeText, "$0050AEFF");
    // Contrast 0 means a step of 3, so the first shade is 255 - 3 = 252 ($FC) and the eighth 255 -
    // 8 x 3 = 231 ($E7).
    EXPECT_EQ(FormSteps(p), (std::array<std::string, 6>{"$00FCFCFC", "$00F9F9F9", "$00F6F6F6",
                                                        "$00F3F3F3", "$00EDEDED", "$00E7E7E7"}));
    // These two are fixed distances of 64 and 128 below white, 191 ($BF) and 127 ($7F), and do not
    // depend on the contrast.
    EXPECT_EQ(p.formShade64, C("$00BFBFBF"));
    EXPECT_EQ(p.formShade128, C("$007F7F7F"));
    EXPECT_EQ(p.paletteTextAccent, kTextAccentLight);
    EXPECT_EQ(p.textAccentShade, C("$00A0C7F0"));

    // Contrast 4: steps of 7, 14, 21, 28, 42 and 56 below white; the accent does not change.
    ThemePalette p4;
    ComputeThemeShades(p4, kAccent, kForm, kTextAccentLight, 0, 4);
    EXPECT_EQ(FormSteps(p4), (std::array<std::string, 6>{"$00F8F8F8", "$00F1F1F1", "$00EAEAEA",
                                                         "$00E3E3E3", "$00D5D5D5", "$00C7C7C7"}));
    EXPECT_EQ(p4.accentShade3, p.accentShade3);
    EXPECT_EQ(p4.formShade64, p.formShade64);
}

TEST(ComputeThemeShades, DarkFormWithTheBuiltInColours) {
    const SystemColors dark = DarkSystem();
    ThemePalette p;
    ComputeThemeShades(p, kAccent, kForm, kAccent, 0, 0, dark);
    EXPECT_EQ(p.accentContrast, C("$0050AEFF"));
    // Darkening takes amount/255 of each channel, rounded down. With 40, red 255 loses 40 and
    // becomes $D7, and green 138 loses 21 and becomes $75.
    EXPECT_EQ(p.accentShade1, C("$000075D7"));
    EXPECT_EQ(p.accentShade2, C("$00006AC3"));
    EXPECT_EQ(p.accentShade3, C("$00005FAF"));
    EXPECT_EQ(p.accentShade4, C("$00005AA5"));
    EXPECT_EQ(p.accentShade5, C("$0000549B"));
    EXPECT_EQ(p.accentShade6, C("$00004F91"));
    EXPECT_EQ(p.accentShade7, C("$00004A87"));
    EXPECT_EQ(p.accentShadeText, "$00007AE1");
    // Each lightening step starts 24 above the plain step.
    EXPECT_EQ(FormSteps(p), (std::array<std::string, 6>{"$00373737", "$003A3A3A", "$003C3C3C",
                                                        "$003F3F3F", "$00444444", "$00494949"}));
    // Lightening covers amount/255 of the way to 255, rounded down. From $20 (32) there are 223 to
    // go: 64 adds 55 and gives 87 ($57). The first form step is 3 + 24 = 27, which adds 23 and
    // gives 55 ($37).
    EXPECT_EQ(p.formShade64, C("$00575757"));
    EXPECT_EQ(p.formShade128, C("$008F8F8F"));
    EXPECT_EQ(p.textAccentShade, C("$00005FAF"));

    ThemePalette p4;
    ComputeThemeShades(p4, kAccent, kForm, kAccent, 0, 4, dark);
    EXPECT_EQ(FormSteps(p4), (std::array<std::string, 6>{"$003B3B3B", "$00414141", "$00474747",
                                                         "$004D4D4D", "$00595959", "$00656565"}));
}

// 128 already counts as dark: the accent is darkened by 40 and the first form step lightens by 3 +
// 24 = 27.
TEST(ComputeThemeShades, MidGreyFormTakesTheDarkLadder) {
    ThemePalette p;
    const ThemeColor grey = RgbColor(128, 128, 128);
    ComputeThemeShades(p, kAccent, grey, kAccent, 0, 0);
    EXPECT_EQ(p.accentShade1, ShadeColor(kAccent, -40, 0));
    EXPECT_EQ(p.formShade1Text, ColorToText(ShadeColor(grey, 27, 0)));
}

TEST(ComputeThemeShades, TemperatureMovesOnlyTheRedOfFormShades) {
    ThemePalette cool, warm;
    ComputeThemeShades(cool, kAccent, kForm, kAccent, 0, 4, DarkSystem());
    ComputeThemeShades(warm, kAccent, kForm, kAccent, 3, 4, DarkSystem());
    // Form shades are kept as text, so they are parsed back to compare the channels one by one.
    const ThemeColor plain = *ColorFromText(cool.formShade4Text);
    const ThemeColor warmer = *ColorFromText(warm.formShade4Text);
    EXPECT_GT(RedOf(warmer), RedOf(plain));
    EXPECT_EQ(GreenOf(warmer), GreenOf(plain));
    EXPECT_EQ(BlueOf(warmer), BlueOf(plain));
    EXPECT_EQ(warm.accentShade3, cool.accentShade3); // accent shades ignore the temperature
    // Contrast 9 on a dark form: the eighth step lightens by 8 x 17 + 24 = 160.
    ThemePalette p9;
    ComputeThemeShades(p9, kAccent, kForm, kAccent, 0, 9, DarkSystem());
    EXPECT_EQ(p9.formShade8Text, ColorToText(ShadeColor(RgbColor(0x20, 0x20, 0x20), 160, 0)));
}

TEST(ComputeThemeShades, WhiteAndBlackAccentsStayAtTheirEnds) {
    ThemePalette light;
    // White has no distance left to 255, so lightening adds nothing; in the same way darkening
    // black, further down, takes nothing away.
    ComputeThemeShades(light, RgbColor(255, 255, 255), kForm, kAccent, 0, 4);
    for (ThemeColor tint : {light.accentShade1, light.accentShade4, light.accentShade7})
        EXPECT_EQ(tint, RgbColor(255, 255, 255));
    EXPECT_EQ(light.accentShadeText, "clWhite"); // a named colour keeps its name
    ThemePalette dark;
    ComputeThemeShades(dark, RgbColor(0, 0, 0), kForm, kAccent, 0, 4, DarkSystem());
    for (ThemeColor shade : {dark.accentShade1, dark.accentShade4, dark.accentShade7})
        EXPECT_EQ(shade, RgbColor(0, 0, 0));
}

} // namespace

} // namespace theme_palette_tests
