#pragma once

#include <string>

class TFormKivch;

// The commands that throw user data away: each asks first, deletes files of the configuration
// folder and then restarts or closes, so that the next start reads the defaults.

// "reset": the default bookmarks; "delete": an empty list. Restarts after a Yes.
void ResetBookmarks(TFormKivch& form, const std::string& mode);
// Empties the recent archives, recent folders and search history (stored by the next save).
void ClearHistoryMenus(TFormKivch& form);
// Deletes the password list after a Yes and restarts.
void ResetPasswordManager(TFormKivch& form);
// Asks before removing the configuration, then the customisation files. False when the reset
// stopped because its marker could not be written (the error has been shown).
bool ResetAllSettings(TFormKivch& form);
// The reset, then a new instance; the running one closes without saving.
void RestoreDefaultsAndRestart(TFormKivch& form);
// The reset, then the program closes without saving and without a new instance.
void RestoreDefaultsAndClose(TFormKivch& form);
// The handlers of the settings page's reset controls and of the bookmarks menu's reset item.
void ConnectResetCommands(TFormKivch& form);
