#pragma once

#include <string>

class TFormKivch;

// The doors of the browser and the extract page into an extraction: the extraction list filled
// at a scope, the extract page's start, extract here and extract to a folder with the new-folder
// options forced for one call, the output folder's defaults. Every run goes through the one
// extraction job (ExtractJobRun).

// The extract page's start: an empty list leaves the page (or closes a command-line run).
void StartExtractTask(TFormKivch& form);
// scope "multi" (archives marked in the file browser), "none", "all", "displayed", "selected";
// mode "full" shows the extract page. 0 prepared, -1 abandoned.
int PrepareExtraction(TFormKivch& form, std::string scope, const std::string& mode);
// mode "*neutral", "*here", "*new" or "*smart"; scope "all", "displayed" or "selected". An empty
// destination is the folder shown, or the folder of the open archive.
void ExtractToFolder(TFormKivch& form, std::string destination, const std::string& mode,
                     const std::string& scope);
void ExtractToChosenFolder(TFormKivch& form, const std::string& scope);
// The folder dialog of the extract page's output; 0 chosen, -1 cancelled.
int ChooseExtractFolder(TFormKivch& form);
// "1": the list holds archive files; "2": it stands for items of the open archive.
void SetExtractLayoutState(TFormKivch& form, const std::string& source);
bool CanExtractSelection(TFormKivch& form);
// Whether "Add to separate archives" is offered for the marked items.
bool CanAddToSeparateArchives(TFormKivch& form);

void ExtractAllItems(TFormKivch& form);
void ExtractDisplayedItems(TFormKivch& form);
void ExtractSelectedItems(TFormKivch& form);
void OpenExtractLayout(TFormKivch& form);

// "Extract to new folder" and "Smart": the setting and every control that mirrors it.
void SetNewFolderOption(TFormKivch& form, bool on);
void SetSmartOption(TFormKivch& form, bool on);
// "Smart new folder" of the quick-extract menu: the option inverted, every mirror following.
void ToggleIntermediateFolderOption(TFormKivch& form);

void UseDefaultExtractFolder(TFormKivch& form);
void SetDefaultExtractFolder(TFormKivch& form);

// The menu items and buttons of these doors.
void ConnectExtractEntryPoints(TFormKivch& form);
