#pragma once

#include <string>

class QScrollArea;
class TFormKivch;

// Moving between the settings pages, the option search and leaving the pages with OK or Cancel.

// Page n (1..8) with its title highlighted; the Applications page opens on its basic grid.
void ShowOptionsPage(TFormKivch& form, int n);
// Scrolls a page to a pixel offset; a negative offset or one past the page's range: the top.
void ScrollOptionsTo(QScrollArea* page, int position);
// The settings pages shown on page n (1..8), scrolled to the heading named when one is given.
void OpenSettingsAt(TFormKivch& form, int n, const char* heading = nullptr);
// The option names of the search box, in the current language, sorted.
void FillOptionSearchList(TFormKivch& form);
// Runs every group whose name equals the box's text, then empties the box.
void EditOptSearchEditingDone(TFormKivch& form);
// OK keeps the changes, Cancel puts back the first four pages; both save and return.
void ButtonOptOKClick(TFormKivch& form);
void ButtonOptCancelClick(TFormKivch& form);
// The title column's width, unscaled, into its setting.
void SplitterOptionsMoved(TFormKivch& form);
// Hides the title column, or shows it 180 pixels wide.
void Imagesp1Click(TFormKivch& form);

void ConnectOptionsNavigation(TFormKivch& form);
