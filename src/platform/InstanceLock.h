#pragma once

#include "platform/LockFiles.h"

#include <string>

namespace platform {

// Many instances of the program may run on one home. Each holds a lock of its own for as long
// as it runs, "instances/<run>" in the private cache folder (PrivateCacheFolder, which no
// setting moves: a custom work folder moves the work files only), the run named as its journal
// records are (OwnRunName), and names what it makes in the shared work folder after its run:
// what an instance made is its own while its lock is held, and left to any start or close once
// the kernel has let the lock go with its process.

// Takes this instance's lock, held until the process ends; false when it cannot be had (it is
// then noted to be said, NoteLockProblem: a start or close of another instance still leaves
// this one's work alone, as its lock cannot be told free). A look of another start at the lock
// in the moment it is taken holds it up for a moment only: it is tried again meanwhile.
bool HoldOwnInstance();

// Lets this instance's lock go and removes its file, for a process that leaves without its
// static objects' ends (a one-shot run's quick exit): nothing of it is left to sweep.
void LetOwnInstanceGo();

// Whether the instance of run is still running: Held while it runs, Free once it has ended
// (or never held a lock there), Unknown when that cannot be told.
LockState InstanceState(const std::string& run);
// Whether another instance than this one runs, or may (one whose lock cannot be looked at).
// Locks of ended instances found meanwhile go.
bool OtherInstancesMayRun();

} // namespace platform
