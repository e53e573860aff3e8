/*
 * Signals and reprioritises whole process groups, finds desktop helper programs by trying fixed
 * lists of names, and reads process details from /proc. Setting the idle class relies on
 * ProcessesOfGroup, which parses stat files through StatFields, as ProcessStateLetter does.
 * Nothing is cached, so each call looks again.
 */
#include "platform/ProcessControl.h"

#include "platform/ChildProcess.h"

#include <cctype>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <sched.h>
#include <sys/resource.h>

namespace platform {

bool SuspendProcessGroup(pid_t group) {
    // kill takes a negative pid as a group; 0 would mean the caller's own group, hence the check.
    return group > 0 && ::kill(-group, SIGSTOP) == 0;
}

bool ResumeProcessGroup(pid_t group) {
    return group > 0 && ::kill(-group, SIGCONT) == 0;
}

void SetProcessGroupPriority(pid_t group, int priority) {
    if (group <= 0) return;
    int niceValue;
    switch (priority) {
    case 0:
        niceValue = -10;
        break;
    case 1:
        niceValue = -5;
        break;
    case 3:
        niceValue = 19;
        break;
    default:
        return;
    }
    ::setpriority(PRIO_PGRP, static_cast<id_t>(group), niceValue); // a refusal is no error
    // sched_setscheduler takes one process at a time, unlike setpriority, so the group's members
    // are listed first; a refusal is ignored here too.
    if (priority == 3) {
        sched_param idle{};
        for (pid_t pid : ProcessesOfGroup(group))
            ::sched_setscheduler(pid, SCHED_IDLE, &idle);
    }
}

std::string FindSystemMonitor() {
    for (const char* name : {"gnome-system-monitor", "plasma-systemmonitor", "ksysguard"}) {
        std::string path = FindExecutable(name);
        if (!path.empty()) return path;
    }
    return "";
}

std::vector<std::string> TerminalCommandPrefix() {
    struct Terminal {
        const char* name;
        const char* runWord;
    };
    for (const Terminal& terminal :
         {Terminal{"x-terminal-emulator", "-e"}, Terminal{"gnome-terminal", "--"},
          Terminal{"konsole", "-e"}, Terminal{"xfce4-terminal", "-x"}, Terminal{"xterm", "-e"}}) {
        std::string path = FindExecutable(terminal.name);
        if (!path.empty()) return {path, terminal.runWord};
    }
    return {};
}

namespace {

// The fields of /proc/<pid>/stat after the command name, which may hold blanks and brackets.
std::vector<std::string> StatFields(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return {};
    // The last bracket ends the name even when the name holds one: "7 (a) b) S 1 7" leaves "S",
    // "1", "7".
    size_t close = line.rfind(')');
    if (close == std::string::npos) return {};
    std::vector<std::string> fields;
    std::string field;
    for (size_t i = close + 1; i <= line.size(); ++i) {
        // The index runs one past the text, so the last field is stored without a blank after it.
        if (i == line.size() || line[i] == ' ') {
            if (!field.empty()) fields.push_back(field);
            field.clear();
        } else {
            field += line[i];
        }
    }
    return fields;
}

} // namespace

std::string ProcessStateLetter(pid_t pid) {
    std::vector<std::string> fields = StatFields(pid);
    return fields.empty() ? "" : fields[0];
}

std::vector<pid_t> ProcessesOfGroup(pid_t group) {
    std::vector<pid_t> members;
    DIR* proc = ::opendir("/proc");
    if (!proc) return members;
    while (dirent* entry = ::readdir(proc)) {
        // Skips entries such as "self", on which std::stol would throw.
        if (!std::isdigit(static_cast<unsigned char>(entry->d_name[0]))) continue;
        pid_t pid = static_cast<pid_t>(std::stol(entry->d_name));
        // A process that ended since it was listed gives no fields and is left out.
        std::vector<std::string> fields = StatFields(pid);
        // After the state: parent, process group.
        if (fields.size() > 2 && std::stol(fields[2]) == group) members.push_back(pid);
    }
    ::closedir(proc);
    return members;
}

} // namespace platform
