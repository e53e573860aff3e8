#pragma once

#include "platform/LockFiles.h"

#include <string>

namespace platform {

// Many instances of the program may run on one home. Each holds a lock of its own for as long
// as it runs in every work folder it uses, "instances/<run>" beside the work folder (in its
// private "tessaro-tmp/"), the run named as its journal records are (OwnRunName), and names what
// it makes in the work folder after its run: what an instance made is its own while its lock is
// held, and left to any start or close once the kernel has let the lock go with its process.
// The locks are found by the work folder alone, never by the environment: a start whose cache
// or runtime folder differs from a window's (cron, su, ssh) meets that window's lock wherever
// both share a work folder.

// Where the locks of the instances that use workFolder lie; empty for no work folder.
std::string InstancesFolderOf(const std::string& workFolder);

// Takes this instance's lock for workFolder, held until the process ends; false when it cannot
// be had (it is then noted to be said, NoteLockProblem: a start or close of another instance
// still leaves this one's work alone, as its lock cannot be told free). A look of another start
// at the lock in the moment it is taken holds it up for a moment only: it is tried again
// meanwhile. Held already: true at once.
bool HoldOwnInstance(const std::string& workFolder);

// Lets this instance's locks go and removes their files, for a process that leaves without its
// static objects' ends (a one-shot run's quick exit): nothing of it is left to sweep.
void LetOwnInstanceGo();

// Whether the instance of run, which made items in workFolder, is still running: Held while it
// runs, Free once it has ended (or never held a lock there), Unknown when that cannot be told.
LockState InstanceState(const std::string& run, const std::string& workFolder);
// Whether another instance than this one that uses workFolder runs, or may (one whose lock
// cannot be looked at). Locks of ended instances found meanwhile go.
bool OtherInstancesMayRun(const std::string& workFolder);

} // namespace platform
