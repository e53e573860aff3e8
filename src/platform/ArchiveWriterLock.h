#pragma once

#include <string>

namespace platform {

// An archive has one writer at a time across the program's instances, users and runs. A run
// that is about to rewrite an archive (add to it, delete or rename entries, make it anew) holds
// the archive's writer lock until the archive it keeps has its name, and every tool it starts
// meanwhile holds it with it: a tool that outlives a killed program keeps the archive from
// another run until it has ended.
//
// The lock is a file beside the archive, in its folder (WriterLockBeside), so that every writer
// meets there whoever runs it and however the folder is reached: another user of a group
// folder, a run of another session (cron, su, ssh), a bind mount, a share mounted twice. A lock
// in the private temporary folder, named for the folder as the system knows it (its device and
// inode) and the archive's name, is held with it: it keeps this user's runs of one session apart
// where the folder cannot hold a lock. A lock that cannot be had is noted to be said once
// (NoteLockProblem), naming the folder and the system's reason.
//
// The lock file is made open to the folder's writers from its first moment (LockSharing::Shared).
// One another user holds shut to this user is no leave to write: the run is refused with words
// (Shut). In a sticky folder (as /tmp), where any user may make a file under the lock's name, a
// lock file of a user who cannot replace the archive there guards nothing: it is passed over,
// said once. Where the folder lies on a FUSE file system the lock reaches the runs of that mount
// only: said once. A look of another run at the lock holds it for a moment only: it is tried
// again meanwhile.
//
// While held, the lock file is written down in the journal (kWriterLockRecord): a run killed
// while its tool still writes the archive leaves it to the start after that tool has ended.
//
// An archive reached through a symbolic link is written at the file the link names, in that
// file's folder, and locked there (the link stays a link): the writer of the link and the writer
// of its target meet at one lock. A link a write may not follow (CheckLinksOfSave: another
// user's link) is refused.

// The writer lock file beside an archive, held by a run: field its path.
inline constexpr const char* kWriterLockRecord = "writer-lock";

class ArchiveWriter {
public:
    enum class State {
        Held,      // this process writes the archive now (held here before: held once more)
        Busy,      // another run writes it
        Refused,   // the archive's name is a link that a write may not follow
        Unchecked, // no lock can be had: the run goes on as it would without it (noted)
        Shut       // the lock file is another user's that this user cannot open
    };
    explicit ArchiveWriter(const std::string& archive);
    ~ArchiveWriter();
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    State Result() const { return state_; }
    // The run must not go on: another run writes the archive, or it is refused; BusyText says
    // which.
    bool Busy() const {
        return state_ == State::Busy || state_ == State::Refused || state_ == State::Shut;
    }
    // What the user is told of a run refused for a busy archive, or a refused one.
    std::string BusyText() const;
    const std::string& Archive() const { return archive_; }
    // This object took the lock (else the run it serves is inside another of this process's).
    bool Outermost() const { return outermost_; }

private:
    std::string archive_;
    std::string key_;
    std::string linkTarget_;
    std::string shutLock_;
    std::string shutLockOwner_;
    State state_ = State::Unchecked;
    bool outermost_ = true;
};

// Whether another run writes the archive now (this process's own hold does not count).
bool ArchiveBeingRewritten(const std::string& archive);

// The writer lock file beside archive: in its folder, a hidden name of fixed length made from
// the archive's name.
std::string WriterLockBeside(const std::string& archive);
// Whether a file's name is one WriterLockBeside gives.
bool IsWriterLockName(const std::string& name);
// Removes the writer locks in folder that no run holds (a killed run leaves its own there).
void RemoveIdleWriterLocks(const std::string& folder);

} // namespace platform
