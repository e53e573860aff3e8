#pragma once

#include "create/CreateCommand.h"

#include <string>

class TFormKivch;

// The main window's side of the advanced filters: the dialog with a snapshot that a cancel puts
// back, the page boxes and indicator images that follow the filter switch, the "Include also" row
// that only the 7Z and ARC backends understand, and the browser's filter edits while the filters
// act on the browser.

// Makes the controls the filters need where the pages have not, and connects the boxes, menus
// and indicator images. Once, after the option controls are bound.
void SetUpAdvancedFilters(TFormKivch& form);

void EditAdvancedFilters(TFormKivch& form);
void ApplyAdvancedFilterState(TFormKivch& form);
void ShowAdvancedFilterImages(TFormKivch& form, bool visible);
void SetIncludeAlsoVisible(TFormKivch& form, bool visible);
void SetBrowserFilterOption(TFormKivch& form, int value);
void LockBrowserFilterEdits(TFormKivch& form);
void UnlockBrowserFilterEdits(TFormKivch& form);

// "Use advanced filters" on the archive page (addPage) or the extract page: checking opens the
// dialog, clearing switches the filters off on both pages.
void AdvancedFiltersBoxClick(TFormKivch& form, bool addPage);
// Turns the filters on (the dialog) or off, as Shift+Ctrl+F9 does.
void ToggleAdvancedFilters(TFormKivch& form);
// Whether the filters are on (the dialog's hidden switch).
bool AdvancedFiltersOn(const TFormKivch& form);
// The filters a creation command reads: inactive while the filters are off.
create::CreateFilters CreationFilters(const TFormKivch& form);
// Appends a mask line to the exclusion (exclude) or inclusion memo, switching the filters on.
void AppendAdvancedFilterMask(TFormKivch& form, bool exclude, const std::string& mask);
