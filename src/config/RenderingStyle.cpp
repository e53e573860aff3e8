/*
 * Keeps values that depend on two settings in step with them, without storing anything itself.
 */
#include "config/RenderingStyle.h"

#include <array>

// The level is the index into the table: 2 gives "21".
void SetSevenZipSyntaxTag(int32_t syntaxLevel, std::string& sevenZipSyntaxTag) {
    static constexpr std::array<const char*, 5> kTags = {"last", "23", "21", "17", "16"};
    if (syntaxLevel >= 0 && syntaxLevel < static_cast<int32_t>(kTags.size()))
        sevenZipSyntaxTag = kTags[static_cast<size_t>(syntaxLevel)];
}

void SyncRenderingMenu(int32_t renderingStyle, int32_t& iconInterpolationStyle,
                       NamedMenuStates& menus) {
    static constexpr std::array<const char*, 3> kItems = {"pmrendernative", "pmrendersharp",
                                                          "pmrendersoft"};
    iconInterpolationStyle = renderingStyle;
    // Exactly one item is checked for styles 0 to 2, and none for any other value.
    for (size_t i = 0; i < kItems.size(); ++i)
        menus.SetChecked(kItems[i], static_cast<int32_t>(i) == renderingStyle);
}
