#pragma once

#include "config/SessionState.h"

#include <string>
#include <vector>

class TFormKivch;

// A run whose `arguments` (the program's own path first) never show the main window: a one-shot
// switch that hides it, or an archive format's switch with the items to pack, which packs them
// and ends.
bool RunNeverShowsMainWindow(const std::vector<std::string>& arguments);
// The main window's own menus, buttons and drag pictures, made for a window that will show: a
// one-shot run that never shows it leaves them.
void PrepareMainWindowMenus(TFormKivch& form);
// The command line after the start-up sequence: one-shot modes, the drop-extraction instance and
// the interactive starts.
void ProcessCommandLine(TFormKivch& form);
// Saves the state and closes the main window, which ends the program.
void SaveAndClose(TFormKivch& form);
// Closes the main window without saving anything.
void CloseMainForm(TFormKivch& form);
