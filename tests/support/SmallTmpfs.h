#pragma once

#include "platform/ChildProcess.h"

#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/statvfs.h>
#include <unistd.h>
#include <vector>

namespace testing_support {

// A small tmpfs mounted on a fresh folder, for the cases of a full disk; unmounted and removed at
// the end. Mounting needs root: a test skips with WhyNotMounted() when Mounted() is false.
class SmallTmpfs {
public:
    // size as mount takes it: "64k", "5m"; inodes: how many files and folders it holds (0: as
    // many as tmpfs gives by default), for a disk that runs out of them with room to spare.
    explicit SmallTmpfs(const std::string& size, unsigned inodes = 0) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessaro-tmpfs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        Mount(size, inodes);
    }
    // Mounted on the test's own folder at (made when missing; left, empty, at the end): a mount
    // point inside a folder the program writes into.
    SmallTmpfs(const std::string& size, const std::string& at) : ownFolder_(false) {
        std::error_code ignored;
        std::filesystem::create_directories(at, ignored);
        folder_ = at;
        while (folder_.size() > 1 && folder_.back() == '/')
            folder_.pop_back();
        Mount(size, 0);
    }
    ~SmallTmpfs() {
        if (mounted_) platform::RunAndCapture({"umount", folder_});
        std::error_code ignored;
        if (!folder_.empty() && ownFolder_) std::filesystem::remove_all(folder_, ignored);
    }
    SmallTmpfs(const SmallTmpfs&) = delete;
    SmallTmpfs& operator=(const SmallTmpfs&) = delete;

    bool Mounted() const { return mounted_; }
    static const char* WhyNotMounted() {
        return ::geteuid() != 0 ? "a small tmpfs for the full disk needs root"
                                : "mounting a small tmpfs failed";
    }

    // The mount point with a trailing separator.
    std::string path() const { return folder_ + "/"; }
    std::string operator/(const std::string& name) const { return path() + name; }

    uint64_t FreeBytes() const {
        struct statvfs info {};
        if (::statvfs(folder_.c_str(), &info) != 0) return 0;
        return uint64_t(info.f_bavail) * info.f_frsize;
    }

    // Takes all free space but about `leave` bytes with a filler file.
    void FillLeaving(uint64_t leave) {
        const uint64_t free = FreeBytes();
        if (free <= leave) return;
        const int fd = ::open(path().append(".filler").c_str(),
                              O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
        if (fd < 0) return;
        const std::vector<char> block(4096, 'f');
        uint64_t left = free - leave;
        while (left > 0) {
            const size_t size = left < block.size() ? size_t(left) : block.size();
            const ssize_t written = ::write(fd, block.data(), size);
            if (written <= 0) break;
            left -= uint64_t(written);
        }
        ::close(fd);
    }

private:
    void Mount(const std::string& size, unsigned inodes) {
        if (::geteuid() != 0) return;
        std::string options = "size=" + size;
        if (inodes != 0) options += ",nr_inodes=" + std::to_string(inodes);
        mounted_ =
            platform::RunAndCapture({"mount", "-t", "tmpfs", "-o", options, "tmpfs", folder_})
                .exitCode == 0;
    }

    std::string folder_;
    bool mounted_ = false;
    bool ownFolder_ = true;
};

} // namespace testing_support
