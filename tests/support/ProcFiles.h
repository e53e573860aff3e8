#pragma once

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/types.h>
#include <unistd.h>
#include <vector>

// The system's view of processes, read from /proc with plain open and read. A process may end
// between the open of one of its files and the read: the read then fails, and a stream would
// throw (its buffer's underflow does). Here the text read so far is returned, empty for a
// process that is gone.
namespace testing_support {

inline std::string ReadProcFile(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        text.append(buffer, size_t(got));
    }
    ::close(fd);
    return text;
}

inline std::string ReadProcFile(pid_t pid, const std::string& file) {
    return ReadProcFile("/proc/" + std::to_string(pid) + "/" + file);
}

// What /proc/PID/stat says of a process.
struct ProcessStat {
    pid_t pid = 0;
    std::string name; // the command name (comm), at most 15 bytes
    char state = 0;   // 'R', 'S', 'T', 'Z' ...
    pid_t parent = 0, group = 0, session = 0;
};

// False when the process is gone (or its record cannot be read).
inline bool ReadProcessStat(pid_t pid, ProcessStat& stat) {
    const std::string text = ReadProcFile(pid, "stat");
    // The name may hold blanks and parentheses: it ends at the last ")".
    const size_t open = text.find('(');
    const size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open) return false;
    stat.pid = pid;
    stat.name = text.substr(open + 1, close - open - 1);
    int parent = 0, group = 0, session = 0;
    char state = 0;
    if (std::sscanf(text.c_str() + close + 1, " %c %d %d %d", &state, &parent, &group, &session) !=
        4)
        return false;
    stat.state = state;
    stat.parent = parent;
    stat.group = group;
    stat.session = session;
    return true;
}

// Every process the system lists, zombies waiting for their parent left out.
inline std::vector<ProcessStat> LiveProcesses() {
    std::vector<ProcessStat> found;
    DIR* dir = ::opendir("/proc");
    if (!dir) return found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        ProcessStat stat;
        if (ReadProcessStat(pid_t(std::atoi(name.c_str())), stat) && stat.state != 'Z' &&
            stat.state != 'X')
            found.push_back(stat);
    }
    ::closedir(dir);
    return found;
}

// The process and every descendant of it (from each task's list of children).
inline std::vector<pid_t> ProcessTree(pid_t top) {
    std::vector<pid_t> found = {top};
    for (size_t i = 0; i < found.size(); ++i) {
        const std::string pid = std::to_string(found[i]);
        const std::string children = ReadProcFile("/proc/" + pid + "/task/" + pid + "/children");
        const char* at = children.c_str();
        char* end = nullptr;
        for (long child = std::strtol(at, &end, 10); end != at; child = std::strtol(at, &end, 10)) {
            found.push_back(pid_t(child));
            at = end;
        }
    }
    return found;
}

} // namespace testing_support
