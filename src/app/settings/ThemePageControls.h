#pragma once

class TFormKivch;

// The theme page: colours, styles, sizes and light presets act on the current theme values at
// once; zoom, spacing, icon size, the window colour's reset and the presets save and restart.

// The current theme values into the page's controls, without running their handlers.
void ShowThemeValues(TFormKivch& form);
// One of the light presets by its menu item's name, then save and restart.
void ApplyLightPreset(TFormKivch& form, const char* preset);

void ConnectThemePage(TFormKivch& form);
