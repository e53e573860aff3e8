#pragma once

class TFormKivch;

// The main window stays where the user left it: maximised or full screen stays so when the
// window is hidden and shown again around a task and when its page changes; its normal bounds
// stay on the screen.

// Once, when the window is made: watches the window's state and its shows.
void KeepMainWindowPlacement(TFormKivch& form);
// After a change that may take the state from the window (a page change): for a short while a
// state the desktop takes away is given back, and the normal bounds are brought onto the screen.
void HoldMainWindowPlacement(TFormKivch& form);
// The normal bounds moved onto the screen the window stands on (a window larger than the screen
// starts at its left and top edges); a
// maximised, full-screen or minimised window is left as it is.
void FitMainWindowOnScreen(TFormKivch& form);
