#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace platform {

// Pause and resume of a whole process group (the tool and what it started).
bool SuspendProcessGroup(pid_t group);
bool ResumeProcessGroup(pid_t group);

// Task priorities: 0 and 1 ask for nice -10 and -5 (refused without the right, which is fine),
// 2 leaves the process as it is, 3 gives nice 19 and the idle scheduling class where allowed.
// Never real-time scheduling. Applied to every process of the group.
void SetProcessGroupPriority(pid_t group, int priority);

// The first installed system monitor, as a program path; empty when there is none.
std::string FindSystemMonitor();

// The first installed terminal emulator and the words that make it run a program given after
// them; empty when there is none.
std::vector<std::string> TerminalCommandPrefix();

// Reads a process's state letter from /proc/<pid>/stat ("R", "S", "T" ...); empty when gone.
std::string ProcessStateLetter(pid_t pid);
// The processes of a group, from /proc.
std::vector<pid_t> ProcessesOfGroup(pid_t group);

} // namespace platform
