#pragma once

#include <csignal>
#include <cstddef>
#include <functional>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testing_support {

// A system call the kernel answers with an error, and that error.
struct RefusedCall {
    long number; // SYS_renameat2 ...
    int error;   // EINVAL ...
};

// Runs work in a child process in which the kernel answers the given system calls with their
// errors (a seccomp filter), as a file system that cannot do them would. What work returns
// comes back as text; "<child failed>" when the child could not run it.
inline std::string RunWithRefusedCalls(const std::vector<RefusedCall>& calls,
                                       const std::function<std::string()>& work) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "<child failed>";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        std::vector<sock_filter> filter;
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        for (const RefusedCall& call : calls) {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(call.number), 0, 1));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K,
                                      SECCOMP_RET_ERRNO | (__u32(call.error) & SECCOMP_RET_DATA)));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(1);
        const std::string text = work();
        size_t written = 0;
        while (written < text.size()) {
            const ssize_t n = ::write(pipeFds[1], text.data() + written, text.size() - written);
            if (n <= 0) ::_exit(1);
            written += size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    if (child < 0) {
        ::close(pipeFds[0]);
        return "<child failed>";
    }
    std::string text;
    char buffer[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "<child failed>";
    return text;
}

// Runs work in a child process that the kernel kills at its first call of any of the given
// system calls (a seccomp filter), as a kill at that very step would end it. True when the
// child ended so.
inline bool KilledAtFirstCall(const std::vector<long>& numbers, const std::function<void()>& work) {
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<sock_filter> filter;
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        for (long number : numbers) {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __u32(number), 0, 1));
            filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
        sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
        if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
            ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            ::_exit(1);
        work();
        ::_exit(0);
    }
    if (child < 0) return false;
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGSYS;
}

} // namespace testing_support
