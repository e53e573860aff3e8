#pragma once

class TFormKivch;

// The tray icon: "Reduce to tray" hides the main window behind it; a click on it, or an item of
// its menu, brings the window back. Where the desktop has no tray the window is minimised instead.

void ReduceToTray(TFormKivch& form);
// The window shown and raised again, the icon hidden.
void RestoreFromTray(TFormKivch& form);

void ConnectTrayCommands(TFormKivch& form);
