#pragma once

// What other users of this computer see of the programs a run starts: their command lines, as
// /proc shows them.
#include <algorithm>
#include <atomic>
#include <fcntl.h>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>

namespace app_test {

// A file of /proc read with plain reads: a stream throws when the process ends during the read.
// Empty when it cannot be read.
inline std::string ReadProcFile(const std::string& path) {
    std::string text;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    ::close(fd);
    return text;
}

// The command lines of the processes whose program is named `program` and that name something
// below `folder`, as /proc shows them to any user of this computer, sampled while the test runs.
class CommandLineSampler {
public:
    CommandLineSampler(std::string program, std::string folder)
        : program_("/" + std::move(program)), folder_(std::move(folder)),
          thread_([this] { Sample(); }) {}
    ~CommandLineSampler() { Stop(); }

    // Stops sampling; every command line seen, each once.
    std::set<std::string> Stop() {
        if (thread_.joinable()) {
            stop_ = true;
            thread_.join();
        }
        return seen_;
    }

private:
    void Sample() {
        while (!stop_) {
            std::error_code ignored;
            // Processes come and go while /proc is read: every step takes the error code.
            for (auto it = std::filesystem::directory_iterator("/proc", ignored);
                 it != std::filesystem::directory_iterator(); it.increment(ignored)) {
                std::string line = ReadProcFile(it->path().string() + "/cmdline");
                const std::string first = line.substr(0, line.find('\0'));
                if (first.size() < program_.size() ||
                    first.compare(first.size() - program_.size(), program_.size(), program_) != 0)
                    continue;
                std::replace(line.begin(), line.end(), '\0', ' ');
                if (line.find(folder_) != std::string::npos) seen_.insert(line);
            }
        }
    }

    std::string program_, folder_;
    std::atomic<bool> stop_{false};
    std::set<std::string> seen_;
    std::thread thread_;
};

} // namespace app_test
