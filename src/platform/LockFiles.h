#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// The lock files the program keeps between its processes (an instance's, a run's tools', an
// archive's writer's) are plain files locked with flock: the kernel lets a lock go when the last
// process holding it has ended, however it ended. Each is opened read-write, as NFS grants an
// exclusive lock through a writable descriptor only, and without waiting, so that a FIFO or a
// device put under a lock's name never holds a process up: such a file is no lock, and is left
// as it is.

// What a look at a lock file tells.
enum class LockState {
    Free,   // nobody holds it, or there is no such file
    Held,   // a process holds it
    Unknown // it cannot be told: no regular file of this user's, or the lock is refused
};

inline constexpr uid_t kNoOwner = uid_t(-1);

// Who meets at a lock file: this user's processes only (a file in a private folder, this user's
// own), or every user who writes what it guards (a file in a shared folder, whoever made it;
// made open to the users who may write to that folder, and removed only while it is empty, as
// the program leaves it: a user's file under its name is never taken away). A shared file has its
// rights from its first moment (made without a name, then linked to its name), so that no other
// user meets it shut. In a sticky folder (as /tmp), where any user could hold a file others may
// open, it is open to its owner alone.
enum class LockSharing {
    Own,
    Shared
};

// Opens the lock file at path read-write, made when create says so and it is missing: a regular
// file (of this user's, for Own), never through a link. A Shared file that this user may only
// read is opened for reading (enough for a local lock). -1 (errno set; EINVAL for another kind
// of file, EPERM for another user's) when it cannot be had.
int OpenLockFile(const std::string& path, bool create, LockSharing sharing = LockSharing::Own);

// Looks at the lock at path without waiting and without keeping it. reason, when given, tells
// why the state is Unknown.
LockState LookAtLock(const std::string& path, std::string* reason = nullptr,
                     LockSharing sharing = LockSharing::Own);

// Takes the lock at path (operation: LOCK_SH or LOCK_EX, with LOCK_NB not to wait), making the
// file when it is missing. The file locked is still the one the name gives (a look that found it
// free may remove it meanwhile). The open, locked descriptor (close-on-exec), or -1 with errno
// set (EWOULDBLOCK: held by another). A Shared file of this user's that this user may not open
// is given its rights again. stickyOwner: the user a Shared file made by root in a sticky folder
// is given to (the owner of what it guards).
int TakeLockFile(const std::string& path, int operation, LockSharing sharing = LockSharing::Own,
                 uid_t stickyOwner = kNoOwner);

// Removes the lock file at path when nobody holds it; true when it went.
bool RemoveLockIfFree(const std::string& path, LockSharing sharing = LockSharing::Own);

// Why a lock call failed, in words.
std::string LockFailureText(int error);

// A lock or a record that cannot be had where every party looks for it is said to the user once
// a process: the words are kept here until the program takes them to show. The same words are
// kept once only, however often they are noted.
void NoteLockProblem(const std::string& words);
// The words noted since the last call, in the order noted.
std::vector<std::string> TakeLockProblems();

} // namespace platform
