#pragma once

#include <string>

class QWidget;
class TFormKivch;

// The browser tool bar: its three button groups, the large and compact looks, the compact
// buttons of the address bar, the highlight, and the password indicators.

// Sorts the tool buttons into the groups PanelBarOpen1 (archive), PanelBarOpen2 (file) and
// PanelBarOpen3 (images); once, when the window is made.
void BuildToolbarGroups(TFormKivch& form);

// The stored tool-bar size, preset and highlight on the browser page. Sets states and sizes only.
void ApplyToolbarStyle(TFormKivch& form);
void ApplyLargeToolbar(TFormKivch& form);
void ApplyCompactToolbar(TFormKivch& form);
void FitToolbarGroups(TFormKivch& form);
void ApplyToolbarHighlight(TFormKivch& form);

// 40, 48, 64 or 80 by the scale.
int GetToolbarIconSize(TFormKivch& form);
// The maker's icon of that name at the current size, when its file exists and reads.
void LoadToolbarIcon(TFormKivch& form, QWidget* button, const std::string& name);
// The button's width from its caption, measured in the window's label font.
void FitButtonToCaption(TFormKivch& form, QWidget* button, int margin, bool bothSides);

// Captions, pictures and hints that show whether a password or keyfile is set.
void UpdatePasswordIndicators(TFormKivch& form);
