#pragma once

class TFormKivch;

// The archive page's and the extract page's checks while the user edits a job.

// EditAddName in the warning colour while its path lies in a work folder, else in the window
// colour. Only while the main window is visible.
void CheckArchiveNameField(TFormKivch& form);
// EditOutExtract likewise, with a hint naming where the content really ends up; then the extract
// panel is refreshed (also while the window is hidden).
void CheckOutputFolderField(TFormKivch& form);
// An extraction folder inside a preview folder is replaced by the newest existing folder of the
// session history.
void CheckOutputFolderHistory(TFormKivch& form);
// Stores the level picked in cbLevel as the current format's level.
void ApplyLevelChoice(TFormKivch& form);
