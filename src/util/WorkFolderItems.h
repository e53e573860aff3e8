#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every instance of the program shares the work folder. What an instance makes there for itself
// (preview folders, the staged TAR of a compressed TAR, whole-archive folders, drag folders) is
// named after its run: a mark, the run's 8 hex digits, then a random token. A start or a close
// removes what its own instance made, what an ended instance left (its lock let go, see
// platform/InstanceLock.h), and what carries no run's name only while no other instance may run.
// A preview folder has a note beside it that names the archive its files came from and when that
// archive was opened: a file saved in it since is an edit, and an ended instance's edit is named
// to the user before anything removes it.

// The token a name of this instance's own takes after its mark (".qtmp" + OwnWorkToken()).
std::string OwnWorkToken();
// The run a work folder item was made by (its name, or the note beside a preview folder); empty
// for a name that carries none.
std::string WorkItemRun(const std::string& name);

// The note beside a preview folder (path without a trailing separator).
std::string PreviewNotePath(const std::string& previewFolder);
// Writes the note once the preview folder exists; it stays as first written. False when it
// could not be written.
bool WritePreviewNote(const std::string& previewFolder, const std::string& archive,
                      int64_t openedNs);
void RemovePreviewNote(const std::string& previewFolder);

struct PreviewNote {
    bool known = false;
    std::string archive;
    int64_t openedNs = 0;
};
PreviewNote ReadPreviewNote(const std::string& previewFolder);

// The files below folder (links not followed) saved after sinceNs: the user's edits.
std::vector<std::string> FilesSavedSince(const std::string& folder, int64_t sinceNs);

// A preview folder of an ended instance holding edits.
struct LeftEdits {
    std::string folder; // the preview folder, without a trailing separator
    std::string archive;
    std::vector<std::string> files;
};

// What a close does with the items of a work folder (with a trailing separator): the paths to
// remove, and the edited previews of ended instances, kept for a start to name.
struct WorkFolderSweep {
    std::vector<std::string> remove;
    std::vector<LeftEdits> keptEdits;
    bool keepsAny = false; // an item stays (another instance's, or an edit to name)
};
WorkFolderSweep SweepWorkFolder(const std::string& workFolder);

// The edited previews ended instances left in workFolder.
std::vector<LeftEdits> EndedInstancesEdits(const std::string& workFolder);
// Makes an ended instance's preview folder this instance's own (its note goes with it): it is
// removed when this instance closes. The folder's new path; empty when it could not be moved.
std::string AdoptPreviewFolder(const std::string& folder);
