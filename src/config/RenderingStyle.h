#pragma once

#include "util/NamedMenuStates.h"

#include <cstdint>
#include <string>

// Values derived from two settings as soon as they change: the 7z version tag that the 7z command
// builders read, and the icon rendering style with the check marks of its three menu items.

// "last", "23", "21", "17" or "16" for the syntax levels 0 to 4; any other level keeps the tag.
void SetSevenZipSyntaxTag(int32_t syntaxLevel, std::string& sevenZipSyntaxTag);

// IconInterpolationStyle takes the style; pmrendernative, pmrendersharp and pmrendersoft are
// unchecked, then the one of the style (0, 1, 2) is checked.
void SyncRenderingMenu(int32_t renderingStyle, int32_t& iconInterpolationStyle,
                       NamedMenuStates& menus);
