#pragma once

class TFormKivch;

// The main window's layout at its first show and by page: the main-menu bar's items, the window's
// placement, items hidden until their features show them, the Applications page's captions and
// the schedule tabs.

// The menu bar's items for the page shown, or none when the classic menu bar is off.
void UpdateMainMenuForPage(TFormKivch& form);
// Once, at the first show, after the settings and texts were loaded.
void ApplyMainWindowLayout(TFormKivch& form);
void SetAppsTitleCaptions(TFormKivch& form);
// The schedule tabs of the archiving and extraction pages.
void ShowScheduleButtons(TFormKivch& form, bool visible);
