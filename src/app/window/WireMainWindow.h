#pragma once

class TFormKivch;

// The main window's controls connected to what each wing does with them, in the order the wings
// rely on (later steps use what earlier ones made).
void WireMainWindow(TFormKivch& form);

// The commands, menus, keys and drops of a window made for a run that was not to show it, wired
// before it shows; nothing when they are.
void CompleteMainWindowWiring(TFormKivch& form);
