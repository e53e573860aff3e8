#pragma once

#include <string>

class TFormKivch;

// The style button's menu and its look presets, the accent colour presets, the search and stop
// button, "Extract here" and the tool-bar buttons that open action menus.

void ConnectStyleMenu(TFormKivch& form);

// A whole-look preset by its menu item ("pmspminimal", ...): its values in order, then a save
// and restart. An unknown item does nothing.
void ApplyLookPreset(TFormKivch& form, const std::string& item);
// An accent colour preset by its menu item ("MenuItemColMint", ...).
void ApplyColourPreset(TFormKivch& form, const std::string& item);
// The search button: the search menu when idle, stop once the busy state has lasted.
void ImageListSearchClick(TFormKivch& form);
// "Extract here" by the label's caption: here, into a new folder, or the smart choice.
void LabelExtHereClick(TFormKivch& form);
