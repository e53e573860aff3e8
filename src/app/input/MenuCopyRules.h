#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Rules of the menus copied at run time and of the quick-extract menu's destinations.

// What a copied menu item becomes beyond its source's states, by the page shown and its name.
struct CopyRule {
    bool disable = false;
    bool hide = false;
    bool forceShown = false; // shown and enabled though the source is hidden
};
CopyRule MenuCopyRule(std::string_view currentPage, std::string_view sourceName);

// A caption built from a path shows "&" as written: a single "&" would mark a shortcut.
std::string MenuCaptionOfPath(std::string_view path);

// One destination entry of the quick-extract menu.
struct QuickExtractEntry {
    const char* item;
    bool shown = false;
    std::string caption;
};
// The Ctrl+9 (default folder), Ctrl+0 (last output folder) and Ctrl+1..3 (bookmarks) entries.
// extractAllTo is the language's "Extract all to"; bookmarks are the first three bookmarks' paths.
std::vector<QuickExtractEntry> QuickExtractEntries(const std::string& extractAllTo,
                                                   const std::string& defaultFolder,
                                                   const std::string& lastFolder,
                                                   const std::array<std::string, 3>& bookmarks);
