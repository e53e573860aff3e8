#pragma once

#include <string>

class TFormKivch;

// The window's side of bookmarks.txt and custedit.txt: the grids are shown in table views (the
// bookmarks' one hidden; the navigation shows them elsewhere) and the files are read and written
// through the logic in src/config/Bookmarks and src/tools/CustomApps.

// Makes the hidden StringGridBookmarks view and puts the grids of the applications page on their
// models. Once, after the design made the controls.
void SetUpUserDataGrids(TFormKivch& form);

// Fills StringGridBookmarks from bookmarks.txt (the defaults for a missing or empty file).
void LoadBookmarks(TFormKivch& form);
// Writes the default bookmarks file and shows it in StringGridBookmarks.
void WriteDefaultBookmarks(TFormKivch& form);
// Writes StringGridBookmarks to bookmarks.txt; false (after the report) when the file could not
// be written.
bool SaveBookmarks(TFormKivch& form);
// Tells the user that a file of theirs could not be saved (their change is lost): the message
// dialog while the main window runs, else standard error.
void ReportSaveFailure(TFormKivch& form, const std::string& path);
// Shows a message about one of the user's files the same way: an error, else a warning.
void ReportFileProblem(TFormKivch& form, const std::string& message, bool isError = true);
// Fills the applications grids and CustomApps from custedit.txt, or the defaults.
void LoadCustomEditors(TFormKivch& form);
// Writes custedit.txt from the applications grids; false when the file could not be written.
bool SaveCustomEditors(TFormKivch& form);
