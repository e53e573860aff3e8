#pragma once

class TFormKivch;

// The theme's sizes, tab looks and opacity on the program's windows.

// Derives every interface size from the reference button, the zoom and the spacing, and puts
// them on the main window, the password manager and the task window; ends with the title style.
void ApplyScaling(TFormKivch& form);
// Tab markers or link underlines by the tab style; hands the style to the windows with tabs.
void ApplyTitleStyle(TFormKivch& form);
// The grids' alternate row colour.
void ApplyGridAltColor(TFormKivch& form);
// The tab colours and the colour of the title bars; handed to the windows with tabs.
void ApplyTabColors(TFormKivch& form);
// When the zoom is not 100 %, every window is scaled by it, in the fixed order.
void ScaleWindowsByZoom(TFormKivch& form);
// The sizes and the zoom on the main window alone, for a run that was not to show it and shows
// it after all.
void ScaleMainWindow(TFormKivch& form);
// The opacity on the main window and the windows that follow it.
void ApplyOpacity(TFormKivch& form);
// The opacity control: stores the value and applies it at once.
void SpinEditOpacityChange(TFormKivch& form, int value);
