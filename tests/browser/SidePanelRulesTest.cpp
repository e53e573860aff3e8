/*
 * Checks the rules behind the side panel, bottom panel, toolbar, look and colour settings without
 * opening a window. Most are plain functions from a code, size or name to another value, so the
 * tests are tables of inputs and expected results. They also fix what unknown input gives: -1, an
 * empty text or a null pointer, depending on the function.
 */
#include "browser/SidePanelRules.h"

#include <gtest/gtest.h>

namespace side_panel_rules_tests {

using namespace browser;

TEST(SidePanelRules, SideModesCycleThroughTheFourAndIgnoreOthers) {
    // Mode 3 wraps round to 0. Modes outside 0 to 3 give -1 and don't restart the cycle.
    const std::pair<int, int> cases[] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, -1}, {-1, -1}};
    for (auto [mode, next] : cases)
        EXPECT_EQ(NextSidebarMode(mode), next) << mode;
}

TEST(SidePanelRules, BottomPanelCyclesFromTheStatusBarBackToIt) {
    std::vector<std::string> seen;
    int code = 0;
    // Feeds each name back through BottomPanelCode, so the two functions have to agree on names
    // and codes. If one name were unknown, its code -1 would make the next name empty and break
    // the sequence.
    for (int step = 0; step < 6; ++step) {
        const std::string next = NextBottomPanel(code);
        seen.push_back(next);
        code = BottomPanelCode(next);
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"bookmarks", "recent", "sessionrecent", "clip",
                                              "none", "statusbar"}));
    // Six panels use the codes 0 to 5, so 6 is the first one out of range.
    EXPECT_EQ(NextBottomPanel(6), "");
    EXPECT_EQ(NextBottomPanel(-1), "");
    EXPECT_EQ(BottomPanelCode("details"), -1);
    EXPECT_EQ(BottomPanelCode("history"), -1);
}

TEST(SidePanelRules, SplitterPositionsScaleBothWays) {
    struct Case {
        int x, percent, stored;
    };
    // The stored size is x * 100 / percent with the fraction cut off: 301 at 150 percent is 200.67
    // and is stored as 200. A percentage of 0 can't be divided by, and x is then kept as it is.
    const Case cases[] = {
        {300, 150, 200}, {180, 100, 180}, {301, 150, 200}, {0, 125, 0}, {64, 0, 64}};
    for (const Case& c : cases)
        EXPECT_EQ(SidebarSizeForSplitterX(c.x, c.percent), c.stored) << c.x << " " << c.percent;
    // The way back multiplies, 200 * 150 / 100 = 300, so a position of 301 returns as 300.
    EXPECT_EQ(SplitterXForSidebarSize(200, 150), 300);
    EXPECT_EQ(SplitterXForSidebarSize(180, 125), 225);
}

TEST(SidePanelRules, ToolbarSizesSetModeAndIconFlag) {
    struct Case {
        int size, mode, large;
    };
    // Sizes 1 and 2 share mode 0 and differ in the icon flag alone; the larger sizes give -1 for
    // it. Sizes 4 and 5 give the same values.
    const Case cases[] = {{1, 0, 1}, {2, 0, 0}, {3, 4, -1}, {4, 7, -1}, {5, 7, -1}};
    for (const Case& c : cases) {
        const ToolbarSizeValues values = ToolbarValuesForSize(c.size);
        EXPECT_EQ(values.toolbarMode, c.mode) << c.size;
        EXPECT_EQ(values.largeIcons, c.large) << c.size;
    }
}

TEST(SidePanelRules, LookPresetsHoldTheirValues) {
    const LookPreset* minimal = LookPresetOf("pmspminimal");
    // An unknown name gives a null pointer, so the lookup is asserted before the fields are read.
    ASSERT_NE(minimal, nullptr);
    EXPECT_FALSE(minimal->showMenuBar);
    EXPECT_EQ(minimal->toolbarSize, 3);
    EXPECT_EQ(minimal->sidebarMode, kSidebarNone);
    EXPECT_STREQ(minimal->bottomPanel, "statusbar");
    const LookPreset* old = LookPresetOf("pmspold");
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->sidebarMode, kSidebarShellTree);
    EXPECT_EQ(old->addressBarStyle, 0);
    EXPECT_EQ(LookPresetOf("pmspnothing"), nullptr);
}

TEST(SidePanelRules, ColourPresetsGiveTheBrightAccentTwiceOnADarkWindow) {
    const ColourPreset* mint = ColourPresetOf("MenuItemColMint");
    ASSERT_NE(mint, nullptr);
    EXPECT_EQ(mint->first, 0x70B090u);
    // A window of grey 0x20 has luminance 32, which counts as dark. The limit is 128: up to and
    // including it the first colour is used again, and from 129 on the darker one.
    EXPECT_EQ(ThirdAccentColour(*mint, Luminance(0x20, 0x20, 0x20)), 0x70B090u);
    EXPECT_EQ(ThirdAccentColour(*mint, 128), 0x70B090u);
    EXPECT_EQ(ThirdAccentColour(*mint, 129), 0x408068u);
    // The plain mean of the three channels, (255 + 255 + 0) / 3 = 170, without weights for the
    // colours.
    EXPECT_EQ(Luminance(255, 255, 0), 170);
    EXPECT_EQ(ColourPresetOf("MenuItemColAmiga"), nullptr);
}

TEST(SidePanelRules, ShellTreeImagesFollowTheKnownPlaces) {
    KnownPlaces places;
    places.HomeFolder = "/home/ann/";
    places.DesktopFolder = "/home/ann/Desktop/";
    places.DownloadsFolder = "/home/ann/Downloads/";
    places.DropboxFolder = "/home/ann/Dropbox/";
    // The known places end in a slash and the paths asked for do not, yet they must match. A
    // folder below a known place, such as Music in the home folder, gets the ordinary image 3. The
    // computer root is recognised both by its English name and by the name passed in.
    const std::pair<const char*, int> cases[] = {{"", 3},
                                                 {"Computer's root", 32},
                                                 {"Rechner", 32},
                                                 {"/home/ann", 42},
                                                 {"/home/ann/Desktop", 36},
                                                 {"/home/ann/Downloads", 43},
                                                 {"/home/ann/Dropbox", 44},
                                                 {"/home/ann/Music", 3},
                                                 {"/home", 3}};
    for (auto [path, image] : cases)
        EXPECT_EQ(ShellPathIcon(path, places, "Rechner"), image) << path;
}

} // namespace side_panel_rules_tests
