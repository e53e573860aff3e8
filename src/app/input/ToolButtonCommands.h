#pragma once

class TFormKivch;

// The browser's tool buttons, the compact buttons of the address bar and the search and status
// menu items that each start one command; the add / convert switch of the compression-profile
// menu; the hover colours of the address bar's end buttons.
void ConnectToolButtonCommands(TFormKivch& form);

// Whether the compression-profile menu starts a conversion (1) or an archive (0); with title,
// its title item says which.
void SetConvertMenuMode(TFormKivch& form, int mode, bool title);
