#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Every instance of the program shares the work folder. What an instance makes there for itself
// (preview folders, the staged TAR of a compressed TAR, whole-archive folders, drag folders) is
// named after its run: a mark, the run's 8 hex digits, then a random token. A start or a close
// removes what its own instance made, what an ended instance left (its lock let go, see
// platform/InstanceLock.h), and what carries no run's name only while no other instance may run.
// A preview folder has a note beside it that names the archive its files came from, when that
// archive was opened and each file as it was unpacked: a file that differs from it is an edit,
// and an ended instance's edit is named to the user before anything removes it.

// The token a name of this instance's own takes after its mark (".qtmp" + OwnWorkToken()).
std::string OwnWorkToken();
// The run a work folder item was made by (its name, or the note beside a preview folder); empty
// for a name that carries none.
std::string WorkItemRun(const std::string& name);

// The note beside a preview folder (path without a trailing separator).
std::string PreviewNotePath(const std::string& previewFolder);
// Writes a note that names the archive and when it was opened, and no file unpacked: every file
// saved in the folder since then is an edit (the note an earlier build writes). It stays as first
// written. False when it could not be written.
bool WritePreviewNote(const std::string& previewFolder, const std::string& archive,
                      int64_t openedNs);
void RemovePreviewNote(const std::string& previewFolder);

// A file its archive put into a preview folder, as it came: an edit is a change against it,
// whatever time the archive stored for it.
struct UnpackedFile {
    std::string relative; // below the preview folder
    uint64_t size = 0;
    int64_t modifiedNs = 0;
};

struct PreviewNote {
    bool known = false;
    std::string archive;
    int64_t openedNs = 0;
    // What was unpacked into the folder is recorded; false for a note of an earlier build.
    bool recordsUnpacked = false;
    std::vector<UnpackedFile> unpacked;
    // An update of its archive with its edits did not land: they stay for a start to name.
    bool left = false;
    // Named to the user, who chose to keep them where they are: they stay until the user
    // removes them, and no start names them again.
    bool keptByUser = false;
};
PreviewNote ReadPreviewNote(const std::string& previewFolder);

// The items of the preview folder an extraction into destination brought in, from the names
// the mover reports (relative to destination): each relative to the preview folder, "" for the
// whole folder.
std::vector<std::string> ItemsUnpackedInto(const std::string& previewFolder,
                                           const std::string& destination,
                                           const std::vector<std::string>& moved);
// Records the files below items of the preview folder (relative to it, "" for all) as unpacked
// now, in its note, which is written naming archive and openedNs when there is none yet. False
// when the note could not be written.
bool RecordUnpackedFiles(const std::string& previewFolder, const std::string& archive,
                         int64_t openedNs, const std::vector<std::string>& items);
// Leaves the edits of a preview folder whose update did not land for a later start to name (its
// note says so, written naming archive and openedNs when there is none): its window never wipes
// it, and a close keeps it while it holds edits. False when the note could not say so.
bool LeavePreviewFolder(const std::string& previewFolder, const std::string& archive,
                        int64_t openedNs);

// The archive now holds the preview folder's files as they are: each is recorded as unpacked, and
// nothing is left for a later start. False when the note could not be written.
bool RecordPreviewSettled(const std::string& previewFolder);
// True when the preview folder's note says it is left for a later start (LeavePreviewFolder).
bool PreviewFolderLeft(const std::string& previewFolder);

// A file of a preview folder that differs from what was unpacked there (or was not unpacked
// there at all): the user's edit, with the time it was saved.
struct EditedFile {
    std::string path;
    int64_t modifiedNs = 0;
};
// The edits in previewFolder (links not followed; an editor's own temporary, or a file it still
// holds, is none). Where its note records nothing unpacked (an earlier build's note, or none),
// the files saved after sinceNs.
std::vector<EditedFile> EditedFilesIn(const std::string& previewFolder, int64_t sinceNs);

// The files below folder (links not followed) saved after sinceNs.
std::vector<std::string> FilesSavedSince(const std::string& folder, int64_t sinceNs);

// A preview folder of an ended instance holding edits.
struct LeftEdits {
    std::string folder; // the preview folder, without a trailing separator
    std::string archive;
    std::vector<std::string> files;
};

// A work folder item (a folder) that a change of an opened archive works in: no sweep or wipe
// removes it while the object lives, whatever closes meanwhile. The mark is a file inside it,
// named as no staged file is; an ended instance's mark keeps nothing.
class WorkItemInUse {
public:
    explicit WorkItemInUse(const std::string& item);
    ~WorkItemInUse();
    WorkItemInUse(const WorkItemInUse&) = delete;
    WorkItemInUse& operator=(const WorkItemInUse&) = delete;

private:
    std::string mark_;
};
// Whether a change marks item (a folder, with or without a trailing separator) as in use.
bool WorkItemMarkedInUse(const std::string& item);

// What a close does with the items of a work folder (with a trailing separator): the paths to
// remove, and the edited previews of ended instances, kept for a start to name.
struct WorkFolderSweep {
    std::vector<std::string> remove;
    std::vector<LeftEdits> keptEdits;
    bool keepsAny = false; // an item stays (another instance's, or an edit to name)
};
WorkFolderSweep SweepWorkFolder(const std::string& workFolder);

// The edited previews ended instances left in workFolder, but those the user chose to keep.
std::vector<LeftEdits> EndedInstancesEdits(const std::string& workFolder);
// The user keeps an ended instance's edited preview where it is (its note says so): no start
// names it again, and no close removes it while it holds edits. False when the note could not
// say so.
bool KeepPreviewFolderForUser(const std::string& previewFolder);
// Makes an ended instance's preview folder this instance's own (its note goes with it): it is
// removed when this instance closes. The folder's new path; empty when it could not be moved.
std::string AdoptPreviewFolder(const std::string& folder);
