#pragma once

class TFormKivch;

// The main menu's profile commands: the whole configuration saved to, or loaded from, a 7z
// archive in the configuration folder's "Profiles".

// Packs the configuration into a profile named in the save dialog, optionally with a password.
void SaveProfile(TFormKivch& form);
// Replaces the configuration by a profile chosen in the open dialog and restarts; a profile that
// cannot be loaded leaves the configuration as it was and the program running.
void LoadProfile(TFormKivch& form);
// The handlers of msaveprofile and mloadprofile.
void ConnectProfileCommands(TFormKivch& form);
