#pragma once

#include "platform/ChildProcess.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace testing_support {

// A small FAT disk (as a USB stick is), its image made by mkfs.vfat and mounted through FUSE
// (fusefat) on a fresh folder; unmounted and removed at the end. Names on it match without
// regard to case: "A.txt" reaches the file "a.txt". Mounting needs root.
class FatDisk {
public:
    FatDisk() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "tessaro-fat-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) return;
        folder_ = pattern;
        image_ = folder_ + ".img";
        if (::geteuid() != 0) return;
        mounted_ = platform::RunAndCapture({"truncate", "-s", "16M", image_}).exitCode == 0 &&
                   platform::RunAndCapture({"mkfs.vfat", image_}).exitCode == 0 &&
                   platform::RunAndCapture({"fusefat", "-o", "rw+", image_, folder_}).exitCode == 0;
    }
    ~FatDisk() {
        if (mounted_) platform::RunAndCapture({"umount", folder_});
        std::error_code ignored;
        if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
        if (!image_.empty()) std::filesystem::remove(image_, ignored);
    }
    FatDisk(const FatDisk&) = delete;
    FatDisk& operator=(const FatDisk&) = delete;

    bool Mounted() const { return mounted_; }
    // Root is needed; as root, a failure to mount is the test's own (fusefat and dosfstools are
    // installed by scripts/install-deps.sh).
    static bool NeedsRoot() { return ::geteuid() != 0; }

    // The mount point with a trailing separator.
    std::string path() const { return folder_ + "/"; }

private:
    std::string folder_;
    std::string image_;
    bool mounted_ = false;
};

} // namespace testing_support
