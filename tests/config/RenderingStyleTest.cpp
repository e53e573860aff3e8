/*
 * Tests that a compression level selects its syntax tag, and that a rendering style is stored
 * while at most one of three menu items is checked.
 */
#include "config/RenderingStyle.h"

#include <gtest/gtest.h>

namespace rendering_style_tests {

TEST(SetSevenZipSyntaxTag, LevelsToTags) {
    const std::pair<int, const char*> cases[] = {
        {0, "last"}, {1, "23"}, {2, "21"}, {3, "17"}, {4, "16"}};
    for (const auto& [level, tag] : cases) {
        std::string current = "old";
        SetSevenZipSyntaxTag(level, current);
        EXPECT_EQ(current, tag) << level;
    }
    // Levels outside 0 to 4 leave the caller's tag as it was: "21" stays for 5, 255 and -1.
    for (int level : {5, 255, -1}) {
        std::string current = "21";
        SetSevenZipSyntaxTag(level, current);
        EXPECT_EQ(current, "21") << level;
    }
}

TEST(SyncRenderingMenu, OneCheckMarkForKnownStyles) {
    NamedMenuStates menus;
    int32_t style = -1;
    SyncRenderingMenu(1, style, menus);
    EXPECT_EQ(style, 1);
    EXPECT_EQ(menus.IsChecked("pmrendernative"), false);
    EXPECT_EQ(menus.IsChecked("pmrendersharp"), true);
    EXPECT_EQ(menus.IsChecked("pmrendersoft"), false);

    // The menu states are kept from the call before, so the old check mark has to be cleared as
    // well as the new one set.
    SyncRenderingMenu(2, style, menus);
    EXPECT_EQ(menus.IsChecked("pmrendersharp"), false);
    EXPECT_EQ(menus.IsChecked("pmrendersoft"), true);

    // Any other style is taken but checks nothing.
    SyncRenderingMenu(7, style, menus);
    EXPECT_EQ(style, 7);
    for (const char* item : {"pmrendernative", "pmrendersharp", "pmrendersoft"})
        EXPECT_EQ(menus.IsChecked(item), false) << item;
}

} // namespace rendering_style_tests
