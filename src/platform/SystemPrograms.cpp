/*
 * Finds an installed program for a kind of system tool by trying a fixed list of names against
 * PATH. The order of the names outranks that of the folders: the whole PATH is searched for one
 * name before the next is tried. PATH is read anew on each call.
 */
#include "platform/SystemPrograms.h"

#include "platform/Environment.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// The lists are static, so the returned reference stays valid after the call.
const std::vector<std::string>& SystemProgramCandidates(SystemProgramKind kind) {
    static const std::vector<std::string> monitors = {"gnome-system-monitor",
                                                      "plasma-systemmonitor",
                                                      "ksysguard",
                                                      "mate-system-monitor",
                                                      "xfce4-taskmanager",
                                                      "lxtask",
                                                      "qps"};
    static const std::vector<std::string> terminals = {
        "x-terminal-emulator", "gnome-terminal", "konsole",   "xfce4-terminal",
        "mate-terminal",       "lxterminal",     "qterminal", "xterm"};
    static const std::vector<std::string> powerShells = {"pwsh"};
    static const std::vector<std::string> schedulers = {"crontab"};
    static const std::vector<std::string> runAs = {"pkexec"};
    switch (kind) {
    case SystemProgramKind::SystemMonitor:
        return monitors;
    case SystemProgramKind::Terminal:
        return terminals;
    case SystemProgramKind::PowerShell:
        return powerShells;
    case SystemProgramKind::TaskScheduler:
        return schedulers;
    case SystemProgramKind::RunAs:
        return runAs;
    }
    return monitors;
}

std::string FindProgramInPath(const std::string& name, const std::string& searchPath) {
    // A name with a slash would be a path of its own and could lead out of the folder searched.
    if (name.empty() || name.find('/') != std::string::npos) return {};
    size_t start = 0;
    // For "/usr/bin:/bin" (13 characters) the first pass ends at 8 and the second starts at 9 and
    // ends at 13; start is then 14 and the loop stops.
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos) end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        // Moved on before the checks below, so that an entry skipped by continue is not met again.
        start = end + 1;
        // Only absolute folders: an empty or relative entry would mean the current folder.
        if (folder.empty() || folder.front() != '/') continue;
        if (folder.back() != '/') folder += '/';
        const std::string candidate = folder + name;
        struct stat info {};
        // stat follows links, so a link to a program counts. The test for a regular file is needed
        // because folders commonly pass X_OK too.
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return {};
}

std::string FindSystemProgram(SystemProgramKind kind) {
    const std::string searchPath = GetEnvironmentValue("PATH");
    for (const std::string& name : SystemProgramCandidates(kind))
        if (std::string found = FindProgramInPath(name, searchPath); !found.empty()) return found;
    return {};
}

} // namespace platform
