#pragma once

#include <string>
#include <vector>

class TFormKivch;

// What an extraction started from the command line or a selection reads before it runs: its
// options, its items and the folder it writes into.

// The options "-i" (keep the archives), "-o FOLDER" and "-p PASSWORD" of an extraction start,
// read from argument 2 on; the items follow them. The last "-o" wins.
struct ExtractStartOptions {
    size_t firstItem = 2;
    bool keepArchives = false;
    std::string output;
    std::string password;
};
ExtractStartOptions ReadExtractStartOptions(const std::vector<std::string>& arguments);
// The arguments from first on, as full paths.
std::vector<std::string> FullPathsFrom(const std::vector<std::string>& arguments, size_t first);

// The extraction items of a command line or a selection: a folder gives every extractable archive
// below it, a file itself when extractable. A bad name stops the gathering with its warning (what
// was taken stays). The output: the desktop path for an empty list, else the parent of the last
// folder given, else the folder of the list's current row.
struct ExtractGathering {
    bool stopped = false;
    bool folderSeen = false;
    std::string lastFolderParent;
    std::string output;
};
ExtractGathering GatherExtractionItems(TFormKivch& form, const std::vector<std::string>& paths);

// The checked folder an extraction writes into (the user may choose another); false when the
// user gave up. makeMissing: a folder that does not exist yet is made first.
bool EnsureWritableOutput(TFormKivch& form, std::string& folder, bool makeMissing = false);
