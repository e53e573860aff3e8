#pragma once

#include "app/frame/BrowserRows.h"

#include <string>

class TFormKivch;

// The main window's marking commands: the smart selections of the Edit menu, select all, invert,
// sort by selection, the Select dialog, and the checks other commands ask before they act. The
// rules are in browser/Selection; these pick the table of the page shown and show the result.

void SelectSimilar(TFormKivch& form, const std::string& rule, const std::string& mode);
void InvertSelection(TFormKivch& form);
// Mark "1" or "0" on every item of the browser listing (the job lists are not touched).
void SetAllMarks(TFormKivch& form, const std::string& mark);
// Every item of the browser listing unmarked, without showing it.
void ClearAllMarks(TFormKivch& form);
void SortBySelection(TFormKivch& form);
// Shows the Select dialog and does what it was closed with.
void AdvancedSelect(TFormKivch& form);

// Connects the Edit menu's selection items, the Select dialog's menu items and select all.
void ConnectSelectionCommands(TFormKivch& form);
