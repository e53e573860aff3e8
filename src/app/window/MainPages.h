#pragma once

#include <string>

struct AppState;
class TFormKivch;

// The main window's one page switch, the sub-pages of the archive and extract pages, and the
// ways back from a task page to the browser.

// "archive", "extract", "open" or "defaults" (the settings); any other word hides every page.
// Leaving the settings pages saves the configuration.
void SetMainPage(TFormKivch& form, const std::string& word);
// 1 options, 2 advanced, 3 console, 4 schedule; any other number hides all four.
void ShowArchiveSubPage(TFormKivch& form, int page);
// The archive page's values as its first show sets them (the format and its lists, the stored
// options), for a reader of the page before it was ever shown; nothing once it was.
void PrepareUnshownArchivePage(TFormKivch& form);
void ShowExtractSubPage(TFormKivch& form, int page);
// Lists the open archive again at the folder that was shown.
void RelistCurrentArchive(TFormKivch& form);
// Empties a task page and returns to the browser at the current location.
void ClearAddPageAndReopen(TFormKivch& form);
void ClearExtractPageAndReopen(TFormKivch& form);
// The cancel of a task page: back to the browser, or, for a job from the command line, save and
// close the program.
void CancelTaskPage(TFormKivch& form);
// The archive page's Cancel: a click while one is handled does nothing.
void ButtonArchiveCancelClick(TFormKivch& form);
// Leaving the extract page: its options as the page was shown, then back to the browser, or,
// for a job from the command line, save and close. Discarding also drops a pending work folder
// and sets the action back to "Extract".
void LeaveExtractPage(TFormKivch& form);
void DiscardExtractPage(TFormKivch& form);
// The window's caption after a job or a batch: on the browser page what the list shows now
// (the job may have gone to another folder), elsewhere saved, the caption from before.
void RestoreCaption(TFormKivch& form, const std::string& saved);
