#pragma once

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

// -1 when there is nothing to work on, else 0.
int NoMarkedItem(TFormKivch& form);
int NoSelection(TFormKivch& form);
// The count of the selected browser items and the first five names; 0 when there is one.
int GetSelectionSummary(TFormKivch& form, int& count, std::string& text);
// The listing's current row: the focused row, else row 1 while there are items (the listing's
// own current row starts on its first item); 0 when the listing is empty.
size_t ListingCurrentRow(TFormKivch& form);

// Connects the Edit menu's selection items, the Select dialog's menu items and select all.
void ConnectSelectionCommands(TFormKivch& form);
