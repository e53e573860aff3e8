#pragma once

#include "config/KnownPlaces.h"

#include <string>
#include <vector>

namespace browser {

// What a place keyword of the menus, the side panel and the keyboard actions leads to.
enum class PlaceKind {
    Unknown,      // no such keyword: only the history records the location again
    ComputerView, // "root"
    Folder,       // a named folder; `folder` is empty when the place does not exist here
    Bookmark,     // "bookmark1".."bookmark3": bookmark row `index`
    MostRecent    // "mostrecent".."mostrecent3": recent archive item `index`
};

struct PlaceTarget {
    PlaceKind kind = PlaceKind::Unknown;
    std::string folder;
    int index = 0;
};

// The target of a keyword (compared exactly). "desktop" is the desktop setting; "users" is the
// folder that holds the home folder; places only Windows has stay empty.
PlaceTarget PlaceOfKeyword(const std::string& keyword, const KnownPlaces& places,
                           const std::string& desktopPath);

// The menu items bound to a place keyword.
struct PlaceItem {
    const char* item;
    const char* keyword;
};
const std::vector<PlaceItem>& PlaceItems();

} // namespace browser
