#pragma once

#include <string>

class TFormKivch;

// The archive page's preset menu beyond loading and saving settings files (immediate execution,
// the add / convert switch) and the edit-sync commands that write files edited from inside the
// open archive back into it.

// The edited copies of the open archive's items go back into it: -1 when nothing ran (no edited
// files, a path that cannot be edited, an archive that cannot be updated), else the update job's
// exit code.
int SyncEditedFiles(TFormKivch& form);
// Forgets the edited copies: the preview folder is deleted and a new name chosen for the next.
void ClearEditedFiles(TFormKivch& form);
// Syncs, then clears only when the update ended with 0; otherwise the files stay and the user is
// told so. True when they were cleared.
bool SyncAndClearEditedFiles(TFormKivch& form);
// The edits a window of an ended instance left in its preview folder go into archive as this
// window's own would: the archive is opened with that folder as its preview folder, then synced
// and cleared. Where that cannot be done the folder stays for a later start to name, and the
// user is told why. True when the archive took them.
bool PutKeptEditsIntoArchive(TFormKivch& form, const std::string& folder,
                             const std::string& archive);

void ConnectPresetMenuCommands(TFormKivch& form);
