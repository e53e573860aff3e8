#pragma once

#include <string>

class TFormKivch;

// The three code-page menus (main menu "zenc...", job-list menu "azenc...", browser menu
// "mzenc..."): which item is ticked, and what choosing one does. Menus and items not made yet are
// skipped.

// Unticks every item of the three menus, then ticks the one of the current choice.
void SetCodePageMenus(TFormKivch& form);
// A code-page item was chosen (its name with any of the three prefixes): cbEncoding takes its
// choice (and EditEncoding its number), then ApplyCodePageSelection.
void CodePageItemClick(TFormKivch& form, const std::string& itemName);
