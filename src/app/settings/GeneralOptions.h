#pragma once

class TFormKivch;

// The settings pages' general options on the main window: the readers of their controls, the
// snapshot taken when the pages are shown and written back by Cancel, and the routines other work
// calls when a general setting changes.

// Gives the settings pages' controls their readers; once, when the main window is made.
void InstallGeneralOptionHandlers(TFormKivch& form);

// Takes the snapshot of the settings pages (each time they are shown).
void ReadGeneralOptions(TFormKivch& form);
// Puts the snapshot back into the controls, running each control's reader (Cancel).
void ApplyGeneralOptionsToGui(TFormKivch& form);

// The extension lists of the browser from their edits ("Extract everything for special file
// types" and "Ask confirmation for running following file types").
void ParseExtractAllExtensions(TFormKivch& form);
void ParseRunConfirmExtensions(TFormKivch& form);
// Italics on the volatile options while "[show volatile options]" is 1.
void MarkVolatileOptions(TFormKivch& form);
// The virtual-list default (on above 8 K rows) and the caption of its choice.
void SetVirtualModeDefaultCaption(TFormKivch& form);
// The archive-tree row limit from the browser speed level.
void ApplyBrowserLevel(TFormKivch& form);
// The command log switch and its menu item.
void ApplyLogMenuState(TFormKivch& form);
// The tab bars' height from the theme's title style and the scale.
void UpdateTabHeight(TFormKivch& form);
