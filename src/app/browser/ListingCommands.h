#pragma once

#include <string>

class TFormKivch;

// The listing's file commands: save it as a text table, a new folder in the folder or the
// 7z-family archive shown.

// Kind "txt", "tsv" or "csv"; txt and tsv separate by TAB, csv by separator. Asks for the file;
// false when cancelled or not written.
bool SaveListingAs(TFormKivch& form, const std::string& kind, const std::string& separator);

enum class NewFolderOutcome {
    Created,
    InvalidName,
    Exists,
    NotHere,
    Failed
};

// A new folder of that name where the browser is: in the folder shown, or inside the archive at
// the level shown (the archive is updated by 7z). A warning says why none was made: an invalid
// name, a name that exists, or the system's or the archiver's reason.
NewFolderOutcome CreateNewFolderNamed(TFormKivch& form, const std::string& name);
// Asks for the name, then as above; nothing when cancelled.
void CreateNewFolder(TFormKivch& form);
// The warning for a name that cannot be a folder's.
std::string InvalidFolderNameMessage(TFormKivch& form, const std::string& name);

void ConnectListingCommands(TFormKivch& form);
