#pragma once

class TFormKivch;

// The Applications settings page: the basic and advanced grids of the user's own applications,
// their menus, row moving and the reset.

// The sample command line of an advanced row (1..8), from the saved applications.
void ShowAdvancedAppHint(TFormKivch& form, int row);
// Asks, then puts the default applications in the grids and writes custedit.txt at once.
void LabelResetAppClick(TFormKivch& form);

void ConnectApplicationsPage(TFormKivch& form);
