#pragma once

#include <string>
#include <vector>

class TFormKivch;

// The interactive starts of the command line that prepare the main window: the extract page
// filled from the items (and started for a destination switch), a single path opened or
// extracted by the start-up action, the browser at its start place.

// "-ext2main" and "-ext2full" fill the extract page and leave it to the user; "-ext2downloads",
// "-ext2desktop", "-ext2documents" and "-ext2bookmark1".."-ext2bookmark8" extract there at
// once. Options "-i", "-o FOLDER", "-p PASSWORD" come before the items. False for another line.
bool RunExtractPageStart(TFormKivch& form);
// One argument that is no switch (by the start-up action), or "-ext2openasarchive" alone.
bool RunSingleArgumentStart(TFormKivch& form);
// The single-path start: opened in the browser (actions 0 and 1) or gathered for extraction
// (2 leaves the page to the user, 3 here, 4 smart, 5 to a new folder).
void OpenStartupPath(TFormKivch& form, const std::string& path);
// The browser at its start place: the restored tabs, else the start folder.
void OpenAtStart(TFormKivch& form);
// The browser at its start place, then the path opened in it (in a tab of its own when tabs are
// kept); asArchive lists any file as an archive.
void OpenPathAtStart(TFormKivch& form, const std::string& path, bool asArchive);
