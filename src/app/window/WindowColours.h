#pragma once

#include "appearance/ThemeColorPlan.h"

class TFormKivch;

// The theme's colours on the windows: backgrounds, the fixed panels, the tool and list bars, the
// address field and the label colours of the main window and of every window beside it (the drop
// target keeps its own look). The plan is the one just computed from the current theme values.
// A run that never shows the main window colours only the windows beside it.
void RecolourWindows(TFormKivch& form, const ThemeColorPlan& plan);
