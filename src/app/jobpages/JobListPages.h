#pragma once

#include <string>
#include <vector>

class TFormKivch;

// The job lists of the archive and extract pages on the main window: their views, the controls
// that add to them, the recounts with their status texts, and the grid's mouse, key and header
// handlers. Every rule lives in options/JobListOps; these forward and show.

// Builds the list views' models and handlers once the pages exist.
void SetUpJobLists(TFormKivch& form);

void UpdateAddListStatus(TFormKivch& form, bool resetMarks);
void RefreshExtractPanel(TFormKivch& form);
// mode "enum" counts folder content whatever the enumerate setting says.
void RefreshTaskList(TFormKivch& form, const std::string& mode);

void AddItemToAddList(TFormKivch& form, const std::string& name);
void AddPathToAddList(TFormKivch& form, const std::string& path);
// Many paths at once (dialogs, the command line, drops): every row added, then one recount.
void AddPathsToAddList(TFormKivch& form, const std::vector<std::string>& paths);
void AddFilesDialogToAddList(TFormKivch& form);
void AddFolderDialogToAddList(TFormKivch& form);

void AddItemToExtractList(TFormKivch& form, const std::string& name);
void AddPathToExtractList(TFormKivch& form, const std::string& path);
// Files named on their own that are no archives are said (ShowFilesLeftOut); for a selection of
// the browser (quietWhenAnyAdded) only when none of it was taken.
void AddPathsToExtractList(TFormKivch& form, const std::vector<std::string>& paths,
                           bool quietWhenAnyAdded = false);
void AddFilesDialogToExtractList(TFormKivch& form);
void AddFolderDialogToExtractList(TFormKivch& form);

void ClearAddList(TFormKivch& form);
void ClearExtractList(TFormKivch& form);
void RestoreAddListFromBuffer(TFormKivch& form);
void RemoveMarkedAddItems(TFormKivch& form);
void RemoveMarkedExtractItems(TFormKivch& form);
void SortAddGrid(TFormKivch& form, int column);
void SortExtractGrid(TFormKivch& form, int column);
void RestoreGridFromMatrix(TFormKivch& form, bool extractList);
// Shows the list's rows and marks again after they were changed elsewhere.
void ShowJobListRows(TFormKivch& form, bool extractList);
void ResetAddGridColumns(TFormKivch& form);
void ResetExtractGridColumns(TFormKivch& form);
void HideAddHint(TFormKivch& form);
void HideExtractHint(TFormKivch& form);
// -1 when the list has no row (the extract list warns first), else 0.
int IsAddListEmpty(TFormKivch& form);
int IsExtractListEmpty(TFormKivch& form);
void SetExtractOptionsPanel(TFormKivch& form, int mode);

// Column 8 (the full path) of the focused row of the archive page's list when that page is
// shown, else of the extract page's list; empty when there is none.
std::string FocusedJobListPath(TFormKivch& form);

struct AddReport;
// Says once which names of an add were refused because archives cannot hold them.
void ShowRefusedNames(TFormKivch& form, const AddReport& report);
// Says which files named on their own the extract list left out, and the option that takes them.
void ShowFilesLeftOut(TFormKivch& form, const AddReport& report);
