#pragma once

#include "platform/ChildProcess.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace testing_support {

// A small tmpfs mounted on a new folder for the life of the object, to fill a disk for real.
// Mounting needs root: ready() is false otherwise, and the test skips with the reason.
class SmallDisk {
public:
    SmallDisk(const std::string& folder, const std::string& size) : folder_(folder) {
        while (folder_.size() > 1 && folder_.back() == '/')
            folder_.pop_back();
        std::filesystem::create_directories(folder_);
        if (::geteuid() != 0) return;
        mounted_ = platform::RunAndCapture(
                       {"mount", "-t", "tmpfs", "-o", "size=" + size, "tmpfs", folder_})
                       .exitCode == 0;
    }
    ~SmallDisk() {
        if (mounted_) platform::RunAndCapture({"umount", folder_});
    }
    SmallDisk(const SmallDisk&) = delete;
    SmallDisk& operator=(const SmallDisk&) = delete;

    bool ready() const { return mounted_; }
    // The folder with a trailing separator.
    std::string path() const { return folder_ + "/"; }

private:
    std::string folder_;
    bool mounted_ = false;
};

} // namespace testing_support
