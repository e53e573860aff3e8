#pragma once

#include <string>
#include <vector>

class TFormKivch;

// The three "ZIP filenames encoding" menus (main menu Options, the job-list menu with the prefix
// "a", the browser's More menu with "m"): 26 items each, all running the main item's command, all
// ticked from the one ZIP name code-page option.

struct CodePageItem {
    const char* name; // the main menu item: "zenc932"
    int captionText;  // its language text, or 0 for the fixed caption below
    const char* caption;
    int choice;         // the cbEncoding index: 0 local+UTF-8, 1 UTF-8, 2 local, 3 custom page
    const char* number; // the code page of a custom item
};
const std::vector<CodePageItem>& CodePageItems();
// The prefixes of the three menus' items.
inline constexpr const char* kCodePageMenuPrefixes[] = {"", "a", "m"};

// Shows EditEncoding only for the custom page and ticks in all three menus exactly the items that
// match the option (none for a custom page no item has).
void SetCodePageMenus(TFormKivch& form);
// The choice of cbEncoding (and for 3 the code page of EditEncoding) stored as the option, then
// the menus ticked to match.
void ApplyCodePageSelection(TFormKivch& form);
// A code-page item chosen from any of the three menus; then the browser or job list is re-read.
void CodePageItemClick(TFormKivch& form, const CodePageItem& item);

void ConnectCodePageMenus(TFormKivch& form);
