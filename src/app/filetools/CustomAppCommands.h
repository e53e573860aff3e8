#pragma once

#include <string>

class TFormKivch;

// The user's own applications on the main window: running them on files and on the marked items,
// and their items in the seven application menus (one table of names serves every family).

// Simple application app (1..16) on fileName; an empty name runs it without a file.
void RunCustomApp(TFormKivch& form, int app, const std::string& fileName);
void RunCustomAppWithoutFile(TFormKivch& form, int app);
// Advanced application app (1..8) on fileName; an empty name runs its alternative command.
void RunAdvancedApp(TFormKivch& form, int app, const std::string& fileName);
// On every marked item of the listing, in row order, or once without a file.
void RunCustomAppOnSelection(TFormKivch& form, int app);
void RunAdvancedAppOnSelection(TFormKivch& form, int app);

// Captions and visibility of every application item from the applications, then the navigation
// tree again.
void UpdateOpenWithMenus(TFormKivch& form);
// One menu's families: "Open with..." (with the more-functions and the breadcrumb's
// applications), "Extract and open with...", "Preview with...", the input lists' "Open with...".
void UpdateOpenWithAppMenu(TFormKivch& form);
void UpdateExtractOpenWithAppMenu(TFormKivch& form);
void UpdatePreviewWithAppMenu(TFormKivch& form);
void UpdateJobListOpenWithAppMenu(TFormKivch& form);
// The tool bar's open menu takes captions and visibility of the "Open with..." items.
void PreparePopupOpen(TFormKivch& form);

// Makes the application items of every family (hidden until UpdateOpenWithMenus) and connects
// them and the fixed items of the "Extract and open with..." and "Preview with..." menus.
void ConnectApplicationMenus(TFormKivch& form);
