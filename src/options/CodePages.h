#pragma once

#include <string>
#include <vector>

// The code pages offered for the names inside ZIP archives, in menu order. The three code-page
// menus name their items by prefix + suffix: "zenc" (main menu), "azenc" (job-list menu) and
// "mzenc" (browser menu).
struct CodePageItem {
    const char* suffix;  // "localutf8", "utf8", "local", "1252", ...
    const char* caption; // the caption of a code-page item; empty for the first three
    int choice;          // the cbEncoding item it selects: 0, 1, 2, or 3 with number
    const char* number;  // the code page number of a choice 3 item
};
const std::vector<CodePageItem>& CodePageItems();

inline constexpr const char* kCodePageMenuPrefixes[] = {"zenc", "azenc", "mzenc"};

// The suffix of the item to tick for a cbEncoding choice and the custom code page text; empty
// when no item matches (a custom code page the menus do not offer).
std::string CodePageItemToTick(int choice, const std::string& customCodePage);
