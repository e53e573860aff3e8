#pragma once

#include "options/CodePages.h"

class TFormKivch;

// Shows EditEncoding only for the custom page and ticks in all three menus exactly the items that
// match the option (none for a custom page no item has).
void SetCodePageMenus(TFormKivch& form);
// The choice of cbEncoding (and for 3 the code page of EditEncoding) stored as the option, then
// the menus ticked to match.
void ApplyCodePageSelection(TFormKivch& form);
// A code-page item chosen from any of the three menus; then the browser or job list is re-read.
void CodePageItemClick(TFormKivch& form, const CodePageItem& item);

void ConnectCodePageMenus(TFormKivch& form);
