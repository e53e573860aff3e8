/*
 * Checks colour arithmetic and colour text against fixed numbers. A ThemeColor holds either plain
 * channels or a system role. Shading and luminance look a role up in a SystemColors table, so
 * kWindow gives one result by default and another with DarkSystem(). Text conversion keeps the
 * role itself, which is why kWindow is written as a name and reads back as kWindow, not as white.
 */
#include "appearance/ThemeColors.h"

#include <gtest/gtest.h>

namespace theme_colors_tests {

namespace {

constexpr ThemeColor kWindow = SystemColorValue(SystemColor::Window);

SystemColors DarkSystem() {
    SystemColors system;
    system[SystemColor::Window] = RgbColor(0x20, 0x20, 0x20);
    return system;
}

TEST(ShadeColor, Examples) {
    struct Case {
        ThemeColor color;
        int amount;
        int warmth;
        ThemeColor expected;
    };
    // The expected values fit a move of amount / 255 of the way to white, or to black when
    // negative, with red moved by amount + 2 * warmth. First row: red 100 + 155 * 50 / 255 = 130,
    // the others 100 + 155 * 30 / 255 = 118. In the row with two billions that sum does not fit a
    // 32-bit int.
    const Case cases[] = {
        {RgbColor(100, 100, 100), 30, 10, RgbColor(130, 118, 118)},
        {RgbColor(100, 100, 100), 30, 0, RgbColor(118, 118, 118)},
        // Darkening truncates toward zero: 200 - 62.7 gives 138, not 137.
        {RgbColor(200, 100, 50), -100, 10, RgbColor(138, 61, 31)},
        {RgbColor(200, 100, 50), -100, -10, RgbColor(106, 61, 31)},
        {RgbColor(12, 34, 56), 0, 0, RgbColor(12, 34, 56)},
        {RgbColor(12, 34, 56), 255, 0, RgbColor(255, 255, 255)},
        {RgbColor(12, 34, 56), -255, 0, RgbColor(0, 0, 0)},
        {RgbColor(12, 34, 56), 255, 4, RgbColor(255, 255, 255)},
        {RgbColor(12, 34, 56), -255, -4, RgbColor(0, 0, 0)},
        {RgbColor(12, 34, 56), 1000, 0, RgbColor(255, 255, 255)}, // acts as 255
        {RgbColor(12, 34, 56), -1000, 0, RgbColor(0, 0, 0)},      // acts as -255
        {RgbColor(12, 34, 56), 2000000000, 2000000000, RgbColor(255, 255, 255)},
        // Warmth alone moves red only.
        {RgbColor(100, 100, 100), 0, 5, RgbColor(106, 100, 100)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShadeColor(c.color, c.amount, c.warmth), c.expected)
            << c.amount << " " << c.warmth;
}

TEST(ShadeColor, ResolvesSystemColoursFirst) {
    EXPECT_EQ(ShadeColor(kWindow, -64, 0), RgbColor(191, 191, 191)); // white by default
    // The role is looked up before shading: 32 + 223 * 64 / 255 = 87, with the fraction dropped.
    EXPECT_EQ(ShadeColor(kWindow, 64, 0, DarkSystem()), RgbColor(87, 87, 87));
}

TEST(ColorLuminance, MidGreyCountsAsDark) {
    EXPECT_EQ(ColorLuminance(RgbColor(128, 128, 128)), 128);
    EXPECT_FALSE(IsLightColor(RgbColor(128, 128, 128)));
    // Light means a mean above 128, so 129 is the first light grey.
    EXPECT_TRUE(IsLightColor(RgbColor(129, 129, 129)));
    EXPECT_EQ(ColorLuminance(RgbColor(255, 0, 0)), 85);
    EXPECT_EQ(ColorLuminance(RgbColor(255, 255, 1)), 170); // 511 / 3, truncated
    EXPECT_TRUE(IsLightColor(kWindow));
    EXPECT_FALSE(IsLightColor(kWindow, DarkSystem()));
}

TEST(ScaleColorChannels, ScalesTruncatesAndLimits) {
    EXPECT_EQ(ScaleColorChannels(RgbColor(200, 100, 50), 1.5f, 0.5f, 2.0f), RgbColor(255, 50, 100));
    // 9.9 is cut to 9, not rounded to 10, and a negative factor stops at 0.
    EXPECT_EQ(ScaleColorChannels(RgbColor(10, 10, 10), 0.99f, 0.0f, -1.0f), RgbColor(9, 0, 0));
}

TEST(ColorText, WritesNamesWhereAColourHasOne) {
    // Hex text runs blue, green, red, so red 0xFF ends up in the last two digits.
    EXPECT_EQ(ColorToText(RgbColor(0xFF, 0x8A, 0x00)), "$00008AFF");
    EXPECT_EQ(ColorToText(RgbColor(0xD9, 0x6A, 0x00)), "$00006AD9");
    EXPECT_EQ(ColorToText(RgbColor(255, 255, 255)), "clWhite");
    EXPECT_EQ(ColorToText(RgbColor(0, 0, 0)), "clBlack");
    EXPECT_EQ(ColorToText(RgbColor(0xC0, 0xC0, 0xC0)), "clSilver");
    EXPECT_EQ(ColorToText(kWindow), "clWindow");
    EXPECT_EQ(ColorToText(SystemColorValue(SystemColor::AppWorkspace)), "clAppWorkspace");
}

TEST(ColorText, Reads) {
    EXPECT_EQ(ColorFromText("$00008AFF"), RgbColor(0xFF, 0x8A, 0x00));
    EXPECT_EQ(ColorFromText("$8aff"), RgbColor(0xFF, 0x8A, 0x00));
    EXPECT_EQ(ColorFromText("clWindow"), kWindow);
    EXPECT_EQ(ColorFromText("CLWINDOWTEXT"), SystemColorValue(SystemColor::WindowText));
    EXPECT_EQ(ColorFromText("clWhite"), RgbColor(255, 255, 255));
    EXPECT_EQ(ColorFromText("clForm"), SystemColorValue(SystemColor::Form));
    // Decimal text is the same number, whose lowest byte is red.
    EXPECT_EQ(ColorFromText("255"), RgbColor(255, 0, 0));
    for (const char* bad :
         {"", "$", "$123456789", "$12G4", "clNoSuchColour", "-5", " $FF", "$+FF", "clWindowX"})
        EXPECT_FALSE(ColorFromText(bad).has_value()) << bad;
}

TEST(ColorText, EveryTextReadsBackAsItsColour) {
    // The sample mixes colours written as hex with ones written by name. An empty result differs
    // from any colour, so text that cannot be read fails here too.
    for (ThemeColor color :
         {RgbColor(1, 2, 3), RgbColor(255, 255, 255), RgbColor(0x80, 0x80, 0x80),
          RgbColor(0xFF, 0x8A, 0x00), kWindow, SystemColorValue(SystemColor::Form)})
        EXPECT_EQ(ColorFromText(ColorToText(color)), color) << ColorToText(color);
}

TEST(ResolveColor, UnknownSystemRoleIsBlack) {
    EXPECT_EQ(ResolveColor(kSystemColorFlag | 999u, SystemColors{}), 0u);
    // Without the role flag the top byte is dropped.
    EXPECT_EQ(ResolveColor(0x12345678u, SystemColors{}), 0x345678u);
}

} // namespace

} // namespace theme_colors_tests
