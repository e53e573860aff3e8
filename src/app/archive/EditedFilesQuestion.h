#pragma once

#include <string>

class TFormKivch;

// Files opened from the archive shown and saved since it was opened: the question of what becomes
// of them (update the archive, keep them for more editing, discard them) comes while the archive
// is shown, before it is left and before the window closes, so that no edit goes without it.

enum class EditedFilesMoment {
    Watch,   // the browser's timer, while the archive stays shown
    Leaving, // another folder, archive or the computer view is about to be shown
    Closing, // the main window closes
};

// True when the archive at location takes edited files back (the kinds the update can write).
bool TakesBackEditedFiles(const TFormKivch& form, const std::string& location);
// True when a file of the open archive's preview folder differs from what was unpacked there and
// was saved after the archive was (last) opened.
bool PreviewFilesEdited(TFormKivch& form);
// Asks when PreviewFilesEdited and does what the user answered; true when it asked.
bool AskAboutEditedFiles(TFormKivch& form, EditedFilesMoment moment);
// The browser and the archive opening ask before they leave the archive shown.
void ConnectEditedFilesQuestion(TFormKivch& form);
