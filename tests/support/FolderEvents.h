#pragma once

#include <cstddef>
#include <string>
#include <sys/inotify.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

// The names that came into a folder while the object lived, by how they came: made there
// (written under that name from the start) or renamed into it. Read when asked, from the
// system's queue of the folder's events.
class FolderEvents {
public:
    explicit FolderEvents(const std::string& folder)
        : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) ::inotify_add_watch(fd_, folder.c_str(), IN_CREATE | IN_MOVED_TO);
    }
    ~FolderEvents() {
        if (fd_ >= 0) ::close(fd_);
    }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    bool Watching() const { return fd_ >= 0; }
    // Each name made in the folder so far, in order, once for each time.
    const std::vector<std::string>& Made() {
        Read();
        return made_;
    }
    const std::vector<std::string>& RenamedIn() {
        Read();
        return renamedIn_;
    }

private:
    void Read() {
        alignas(inotify_event) char buffer[64 * 1024];
        for (ssize_t length; fd_ >= 0 && (length = ::read(fd_, buffer, sizeof buffer)) > 0;) {
            for (size_t at = 0; at < size_t(length);) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len > 0 ? std::string(event->name) : "";
                if (event->mask & IN_CREATE) made_.push_back(name);
                if (event->mask & IN_MOVED_TO) renamedIn_.push_back(name);
                at += sizeof(inotify_event) + event->len;
            }
        }
    }

    int fd_ = -1;
    std::vector<std::string> made_;
    std::vector<std::string> renamedIn_;
};

} // namespace testing_support
