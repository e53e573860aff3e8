#pragma once

#include <string>
#include <vector>

// The three "ZIP filenames encoding" menus (main menu Options, the job-list menu with the prefix
// "a", the browser's More menu with "m"): 26 items each, all ticked from the one ZIP name
// code-page option.
struct CodePageItem {
    const char* name; // the main menu item: "zenc932"
    int captionText;  // its language text, or 0 for the fixed caption below
    const char* caption;
    int choice;         // the cbEncoding index: 0 local+UTF-8, 1 UTF-8, 2 local, 3 custom page;
                        // -1 for the item that opens the settings page
    const char* number; // the code page of a custom item
};

// Every item in menu order.
const std::vector<CodePageItem>& CodePageItems();

// The prefixes of the three menus' items.
inline constexpr const char* kCodePageMenuPrefixes[] = {"", "a", "m"};

// Whether the item stands for the option: the choice for 0..2, the code page's own item for 3.
bool CodePageItemMatches(const CodePageItem& item, int choice, const std::string& customCodePage);

// The main menu name of the item to tick for a cbEncoding choice and the custom code page text;
// empty when no item matches (a custom code page the menus do not offer).
std::string CodePageItemToTick(int choice, const std::string& customCodePage);
