#pragma once

#include <functional>
#include <string>

// The checks before a tool writes into a folder: a probe file made and removed at once, the free
// space, and the question that lets the user pick another folder.
namespace create {

// 0 writable, 1 nearly full (under 1024 bytes free), -1 not writable (errno says why). The probe
// name is created exclusively in the folder itself (never through a link) and removed again.
int ProbeFolderWritable(const std::string& folder);

// Why folder cannot take new files, in the system's words; "" when it can. makeMissing: a folder
// that does not exist yet is made first, with its missing parents, as an extraction makes it.
std::string FolderWriteProblem(const std::string& folder, bool makeMissing);

// The window's part of the check: the question and the folder choice.
struct FolderCheckHooks {
    std::function<bool(const std::string& question)> askYesNo; // empty: No
    // Lets the user pick another folder; false when cancelled.
    std::function<bool(std::string& folder)> chooseFolder;
    std::function<std::string(int)> text; // empty: the English texts
    bool makeMissing = false;             // a missing folder is made first (FolderWriteProblem)
};

// 0 go on (folder may have been replaced by the user's choice), -1 give up. There is no
// elevated restart on this system: a failed probe asks for another folder.
int EnsureWritableFolder(std::string& folder, const FolderCheckHooks& hooks);

// The work folder of the previews and two-step extractions for a work-folder choice: the private
// temporary root's "tessaro-tmp/" for choices 1 to 4, the caller's path for 0 and 5; the desktop
// folder when the folder cannot be written.
void GetWorkTempFolder(std::string& path, int choice, const std::string& tempFolder,
                       const std::string& desktopFolder);

} // namespace create
