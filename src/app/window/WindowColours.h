#pragma once

#include "appearance/ThemeColorPlan.h"

#include <vector>

class TFormKivch;

// The theme's colours on the windows: backgrounds, the fixed panels, the tool and list bars, the
// address field and the label colours of the main window and of every window beside it (the drop
// target keeps its own look). The plan is the one just computed from the current theme values.
// A run that never shows the main window colours only the windows beside it.
void RecolourWindows(TFormKivch& form, const ThemeColorPlan& plan);
// A label shown in the link colour: its window's objectName and its own. Each runs a command
// when clicked.
struct LinkLabel {
    const char* window;
    const char* name;
};
// The link-coloured labels of the main window and of the windows beside it.
const std::vector<LinkLabel>& LinkColouredLabels();
