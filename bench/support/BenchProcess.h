#pragma once

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <spawn.h>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench_support {

// A child process measured whole: its time, the processor time it used (user and system), its
// peak resident memory and its standard output.
struct Measured {
    double ms = 0;
    double cpuMs = 0;
    double peakMb = 0;
    int status = -1;
};

inline Measured RunMeasured(const std::vector<std::string>& words,
                            const std::function<void(std::string_view)>& onOutput) {
    Measured measured;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC) != 0) return measured;
    std::vector<char*> argv;
    for (const std::string& word : words)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    // posix_spawn shares this process's memory until the exec instead of copying its page tables
    // as fork does: after a fork every page this process writes first takes a copy-on-write
    // fault, which the measured work here would pay for the peer's start.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    ::posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = -1;
    if (::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        measured.status = 127;
        return measured;
    }
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t got = ::read(pipeFds[0], buffer.data(), buffer.size());
        if (got <= 0) break;
        onOutput(std::string_view(buffer.data(), size_t(got)));
    }
    ::close(pipeFds[0]);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    measured.ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    measured.cpuMs = 1000.0 * (double(usage.ru_utime.tv_sec) + double(usage.ru_stime.tv_sec)) +
                     (double(usage.ru_utime.tv_usec) + double(usage.ru_stime.tv_usec)) / 1000.0;
    measured.peakMb = double(usage.ru_maxrss) / 1024.0;
    measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measured;
}

} // namespace bench_support
