#pragma once

#include "browser/SessionHistory.h"

#include <cstddef>

class TFormKivch;

// The main window's side of the session history: every location shown is recorded, back and
// forward and the numbered history menus open a recorded row again.
void ConnectSessionHistory(TFormKivch& form);
// The location on screen: mode label, address and the filters of the listing shown.
browser::Location LocationOnScreen(TFormKivch& form);
// Records the location on screen (nothing while a history row is being opened).
void AddToSessionHistory(TFormKivch& form);
// Opens the current history row without recording a new one; false, with the status line naming
// the path, when it names nothing on disk (the list stays where it was).
bool OpenHistoryEntry(TFormKivch& form);
// Opens row RowCount - steps (steps 1: the newest row); nothing when there is no such row.
void GoBackInHistory(TFormKivch& form, size_t steps);
void GoBack(TFormKivch& form);
void GoForward(TFormKivch& form);
void BuildSessionHistoryMenus(TFormKivch& form);
void UpdateBackForwardButtons(TFormKivch& form);
// Flat view of the folder on screen (asked first), or back to the plain listing.
void ToggleFolderFlatView(TFormKivch& form);
