#pragma once

class QAction;
class TFormKivch;

// The main window's key actions (ActionList1): one QAction per row of the key table, named as the
// table names it, with its key; the menu items bound to an action run it.

// The refresh of F5: the browser lists its location again and reads the drives; the task pages
// re-read their job list; nothing while a task's progress shows.
void f5refreshExecute(TFormKivch& form);
// The action of that name; nullptr when there is none.
QAction* KeyActionNamed(TFormKivch& form, const char* name);
// Ctrl+Alt+Num 1 .. 9: the window at its default size, then placed by the key.
void PlaceMainWindow(TFormKivch& form, int keypadDigit);
// "Extract to new folder" switched (Ctrl+N and the quick-extract menu's item).
void ToggleExtractToNewFolderOption(TFormKivch& form);

void ConnectKeyboardActions(TFormKivch& form);
