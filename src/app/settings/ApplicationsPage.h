#pragma once

class TFormKivch;

// The Applications settings page: the basic and advanced grids of the user's own applications,
// their menus, row moving and the reset.

// The cells of the current row of the basic (notes, command) and advanced grid (notes, text
// before and after the name, alternative command), each in the input box; OK stores the text.
void EditCustomAppNotes(TFormKivch& form);
void EditCustomAppCommand(TFormKivch& form);
void EditAdvancedAppNotes(TFormKivch& form);
void EditAdvancedAppBefore(TFormKivch& form);
void EditAdvancedAppAfter(TFormKivch& form);
void EditAdvancedAppAlternative(TFormKivch& form);

// The sample command line of an advanced row (1..8), from the saved applications.
void ShowAdvancedAppHint(TFormKivch& form, int row);
// Asks, then puts the default applications in the grids and writes custedit.txt at once.
void LabelResetAppClick(TFormKivch& form);

void ConnectApplicationsPage(TFormKivch& form);
