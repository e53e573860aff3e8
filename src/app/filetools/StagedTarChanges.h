#pragma once

#include "create/TarStreamRewrite.h"
#include "platform/ArchiveWriterLock.h"
#include "util/WorkFolderItems.h"

#include <memory>
#include <string>

class TFormKivch;
struct AppState;
class ChangeHoldsWindow;
class ArchiveWriteShown;

// The browser shows the TAR of a compressed TAR (name.tar.gz, name.tzst...) from a copy of it
// staged in the work folder. A change made there (entries deleted, renamed or added, an edited
// file taken back) is a change of the archive the user opened: the staged TAR takes it, then is
// compressed again into that archive, which it replaces whole; or the change is refused, in
// words naming that archive, before anything changes.

// The compressed TAR the archive at location was staged from; empty when location is no such
// stage.
std::string CompressedTarOfStage(const AppState& state, const std::string& location);

// Whether the compressed TAR can be written here (a program here writes its kind of stream).
bool CompressedTarWritable(const AppState& state, const std::string& compressed);

// Written down as the TAR is staged from the compressed archive: what the archive is then, so
// that a change is never written over what another program wrote since.
void NoteStagedTarOrigin(AppState& state, const std::string& compressed,
                         const std::string& archiveState);

// Why the archive the browser shows cannot take a change here (a staged TAR that cannot be
// written back, a link a write may not follow), in words naming the archive the user opened;
// empty when it can.
std::string WhyOpenArchiveRefusesChanges(TFormKivch& form);
// The same, said to the user: false after the refusal was shown.
bool OpenArchiveTakesChanges(TFormKivch& form);

// One change of the archive the browser shows, from before its first step to after its last:
// the archive's writer is held throughout (every road that changes an opened archive begins
// here), and while it lives a close of the window waits for it. For a staged TAR no sweep removes
// the stage; when the change does not reach the archive, the archive is listed again in its
// place.
class OpenArchiveChange {
public:
    explicit OpenArchiveChange(TFormKivch& form);
    ~OpenArchiveChange();
    OpenArchiveChange(const OpenArchiveChange&) = delete;
    OpenArchiveChange& operator=(const OpenArchiveChange&) = delete;

    // Whether the change may begin; false after the user was told why (nothing changed). A close
    // of the window waits from here until the object ends.
    bool Begin();
    // Whether the archive shown is a staged TAR (the change goes on to its compressed archive).
    bool Staged() const { return !origin_.empty(); }
    // After the change: a staged TAR that changed is compressed again into its archive. Empty
    // when the archive holds the change (or nothing was to be written); else why not, in words
    // naming the archive, and the stage shows again what the archive holds.
    std::string WriteBack();
    // WriteBack, with a failure said in a message; false then.
    bool Finish();
    // For a road that makes one change of a staged TAR: the change goes straight into the
    // compressed archive as the stage is read (CheckedArchiveChange::WriteThrough), with no
    // second TAR on disk, and WriteBack has nothing left to write. nullptr when the archive
    // shown is no staged TAR.
    create::TarWriteThrough* WriteThrough();

private:
    void PutStageBack();
    // Why the stage is not the TAR the change began from, changed by its tool; empty when it is.
    std::string WhyStageIsNotTheChanged() const;
    std::string CompressBack();

    TFormKivch& form_;
    std::string stage_;  // the staged TAR
    std::string origin_; // the compressed TAR it stands for
    std::string stageStateBefore_;
    std::unique_ptr<platform::ArchiveWriter> writer_;
    std::unique_ptr<WorkItemInUse> stageInUse_;
    std::unique_ptr<ChangeHoldsWindow> held_;
    create::TarWriteThrough through_;
    std::unique_ptr<ArchiveWriteShown> shown_;
    bool written_ = false;
    bool begun_ = false;
};
