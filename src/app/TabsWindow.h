#pragma once

class TFormKivch;

// The tab bar of the browser: each tab keeps one location, the active tab follows the location
// on screen, and the tabs are kept in tabs.txt when "[save open tabs on exit]" is 1.
void MakeTabBar(TFormKivch& form);
// The active tab takes the current history row (caption and stored location).
void RefreshActiveTab(TFormKivch& form);
// Makes tab `number` the active one; the history becomes its location alone, which is opened.
void ActivateTab(TFormKivch& form, int number);
// A new tab at the current location.
void NewTab(TFormKivch& form);
// Reads tabs.txt into the bar (opens nothing yet).
void LoadTabs(TFormKivch& form);
// Opens the active restored tab; false when no tab was restored or it opened nothing.
bool OpenRestoredTab(TFormKivch& form);
// Writes tabs.txt; a failed write leaves the old file whole. True also when tabs are not kept.
bool SaveTabs(TFormKivch& form);
// "[tab bar]": 1 shows the bar (with a first tab at the current location), 0 hides it.
void SetTabsOption(TFormKivch& form, int mode);
