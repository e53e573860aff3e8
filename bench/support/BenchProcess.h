#pragma once

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace bench_support {

// A child process measured whole: its time, its peak resident memory and its standard output.
struct Measured {
    double ms = 0;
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
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 2);
        ::execvp(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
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
    measured.peakMb = double(usage.ru_maxrss) / 1024.0;
    measured.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return measured;
}

} // namespace bench_support
