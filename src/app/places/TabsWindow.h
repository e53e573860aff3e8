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
// The tab commands of the tab menu and the bar's mouse.
void ConnectTabCommands(TFormKivch& form);
// Before the tab menu opens: the tab at index (-1: none) becomes the target of its commands.
void TabBarContextPopup(TFormKivch& form, int index);
// Closes the target tab (the only tab stays, the bar goes); keeps it for ReopenLastTab.
void CloseTab(TFormKivch& form);
void CloseOtherTabs(TFormKivch& form);
void CloseTabsOnTheRight(TFormKivch& form);
// The last closed tab again, in a new tab, once.
void ReopenLastTab(TFormKivch& form);
void ToggleTabBar(TFormKivch& form);
// Every tab narrow ("Collapse tabs") or wide ("Expand tabs").
void SetAllTabWidths(TFormKivch& form, bool expanded);
// "[tab bar]": 1 shows the bar (with a first tab at the current location), 0 hides it.
void SetTabsOption(TFormKivch& form, int mode);
