#pragma once

#include <string>

class TFormKivch;

// The session history as a grid of the bottom panel, and the menu it shares with the recent
// items' grid: list the row's folder here, show it in the desktop's file manager, open a
// terminal there.
void MakeSessionHistoryGrid(TFormKivch& form);
// The grid shows the rows again (after a row was added).
void LayOutSessionHistoryGrid(TFormKivch& form);
// The path of the current row of the grid the bottom panel shows; empty without one.
std::string HistoryPopupPath(TFormKivch& form);
void BrowseHistoryPopupPath(TFormKivch& form);
void ExploreHistoryPopupPath(TFormKivch& form);
void CommandPromptAtHistoryPopupPath(TFormKivch& form);
