/*
 * Checks how a Qt palette fills the theme's table of system colours, and how theme colours convert
 * to QColor and back.
 */
#include "appearance/SystemColors.h"

#include "appearance/ThemeFile.h"

#include <gtest/gtest.h>

namespace system_colors_tests {

namespace {

TEST(SystemColors, ReadFromThePalette) {
    QPalette palette;
    // Base, Text, Button and Mid feed Window, WindowText, BtnFace and AppWorkspace. The colours
    // are set for the Active group only, so that is the group the reading has to use.
    palette.setColor(QPalette::Active, QPalette::Base, QColor(0x20, 0x21, 0x22));
    palette.setColor(QPalette::Active, QPalette::Text, QColor(0xEE, 0xEE, 0xEE));
    palette.setColor(QPalette::Active, QPalette::Button, QColor(0x30, 0x40, 0x50));
    palette.setColor(QPalette::Active, QPalette::Mid, QColor(1, 2, 3));
    const SystemColors system = SystemColorsFromPalette(palette);
    EXPECT_EQ(system[SystemColor::Window], RgbColor(0x20, 0x21, 0x22));
    EXPECT_EQ(system[SystemColor::WindowText], RgbColor(0xEE, 0xEE, 0xEE));
    EXPECT_EQ(system[SystemColor::BtnFace], RgbColor(0x30, 0x40, 0x50));
    EXPECT_EQ(system[SystemColor::AppWorkspace], RgbColor(1, 2, 3));
    // A dark desktop gives the built-in theme its brighter text accent.
    EXPECT_EQ(BuiltInThemeValues(system).color3, "$00008AFF");
    EXPECT_FALSE(SystemWindowIsLight(palette));
    // Only Base changes, so the light or dark decision rests on the window background.
    palette.setColor(QPalette::Active, QPalette::Base, QColor(0xFA, 0xFA, 0xFA));
    EXPECT_TRUE(SystemWindowIsLight(palette));
}

TEST(SystemColors, ThemeColoursAsQColor) {
    SystemColors system;
    system[SystemColor::Window] = RgbColor(10, 20, 30);
    EXPECT_EQ(ToQColor(RgbColor(0xFF, 0x8A, 0x00), system), QColor(0xFF, 0x8A, 0x00));
    // A system colour value is an index into the table passed along, while a plain RGB value
    // converts without it.
    EXPECT_EQ(ToQColor(SystemColorValue(SystemColor::Window), system), QColor(10, 20, 30));
    EXPECT_EQ(FromQColor(QColor(0xFF, 0x8A, 0x00)), RgbColor(0xFF, 0x8A, 0x00));
}

} // namespace

} // namespace system_colors_tests
