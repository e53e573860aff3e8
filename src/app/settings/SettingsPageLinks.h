#pragma once

class TFormKivch;

// The handlers of the first four settings pages that do more than store their value: the working
// folder, history, the pre-parse warning, the desktop folder, and the pages' links.

// The working-folder list: after a Yes the temporary files go, the mode (and a custom folder) is
// stored and the program restarts; after a No the list shows what it showed when the pages
// opened.
void ComboBoxWDChange(TFormKivch& form);

void ConnectSettingsPageLinks(TFormKivch& form);
