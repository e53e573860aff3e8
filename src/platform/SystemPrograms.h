#pragma once

#include <string>
#include <vector>

// The programs that stand in for the system tools other platforms ship (task manager, command
// prompt, ...): for each kind, the programs that can serve, in the order they are preferred. A
// menu item of a kind shows only when one of them is installed.
namespace platform {

enum class SystemProgramKind {
    SystemMonitor,
    Terminal, // a terminal emulator, x-terminal-emulator (the desktop's choice) first
    PowerShell,
    TaskScheduler, // the user's crontab
    RunAs,         // runs a program as another user or as administrator
};

// The program names that can serve a kind, preferred first.
const std::vector<std::string>& SystemProgramCandidates(SystemProgramKind kind);

// The full path of an executable file named name in one of the folders of searchPath (a
// PATH-style list), or nothing.
std::string FindProgramInPath(const std::string& name, const std::string& searchPath);

// The first installed program of the kind in the PATH of this process, or nothing.
std::string FindSystemProgram(SystemProgramKind kind);

} // namespace platform
