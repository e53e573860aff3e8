#pragma once

#include "platform/LockFiles.h"

#include <string>
#include <vector>

namespace platform {

// A tool runs in a process group of its own and can outlive the program that started it (the
// program killed alone, a crash, a session that ends the window only). While a run has records
// in the journal, each tool it starts holds the run's tool lock: a file beside the records,
// locked through an open file the tool inherits, so the lock lasts until the last process that
// holds it has ended (the tool and whatever it started in turn), and the kernel lets it go then,
// however they ended. A start leaves the records of a run whose tool lock is held as they are.

// A run is named as its records are (OwnRunName, RunOfRecordFile in RunJournal.h).

// From now on, every tool this process starts holds the run's lock (folder: where the run's
// records are), until Release is called as often as Hold.
void HoldRunForTools(const std::string& folder, const std::string& run);
void ReleaseRunForTools(const std::string& folder, const std::string& run);

// Whether this process holds any run for its tools: it has recorded work under way.
bool AnyRunHeldForTools();

// A lock this process holds (an archive's writer lock) that every tool it starts holds with it
// from now on, through the very descriptor (a tool that outlives this program keeps it), until
// StopInheritingByTools. The descriptor stays this process's to close.
void InheritByTools(int fd);
void StopInheritingByTools(int fd);

// The open, locked files a tool about to start inherits: one for each held run, and the locks
// set to be inherited. Those of the runs are closed in this process when the object goes, once
// the tool has its own.
class ToolLocks {
public:
    ToolLocks();
    ~ToolLocks();
    ToolLocks(const ToolLocks&) = delete;
    ToolLocks& operator=(const ToolLocks&) = delete;
    const std::vector<int>& Fds() const { return fds_; }

private:
    std::vector<int> owned_;
    std::vector<int> fds_;
};

// Whether a tool the run started still runs (Held), or cannot be told (Unknown: the lock file is
// no regular file, or its file system refuses the lock; reason says which).
LockState RunToolsState(const std::string& folder, const std::string& run,
                        std::string* reason = nullptr);
// RunToolsState is Held.
bool RunToolsAtWork(const std::string& folder, const std::string& run);
// Removes the tool locks of this machine in folder that no tool holds any more. What is named
// like one and is no regular file is left as it is, and returned.
std::vector<std::string> RemoveIdleToolLocks(const std::string& folder);

} // namespace platform
