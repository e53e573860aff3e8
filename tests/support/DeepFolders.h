#pragma once

#include "platform/FileSystem.h"

#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Trees deeper than a path may be long (4,096 bytes): made and removed one folder relative to
// the next, as no path from the top can reach their bottom.
namespace testing_support {

inline constexpr int kDeepFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Makes folder/first/name/name/... (depth times name) and returns the open bottom folder.
inline platform::ScopedFd MakeFolderChain(const std::string& folder, const std::string& first,
                                          const std::string& name, int depth) {
    platform::ScopedFd current(::open(folder.c_str(), kDeepFolderFlags));
    for (int level = 0; level <= depth && current.valid(); ++level) {
        const std::string& part = level == 0 ? first : name;
        ::mkdirat(current.get(), part.c_str(), 0755);
        current = platform::ScopedFd(::openat(current.get(), part.c_str(), kDeepFolderFlags));
    }
    return current;
}

// Removes folder with everything below it, however deep: each folder is entered from its
// parent and left through "..".
inline void RemoveTreeOfAnyDepth(const std::string& folder) {
    platform::ScopedFd current(::open(folder.c_str(), kDeepFolderFlags));
    std::vector<std::string> names; // the folders entered, from the top down
    while (current.valid()) {
        std::string subfolder;
        DIR* dir = ::fdopendir(::dup(current.get()));
        while (dir) {
            const dirent* entry = ::readdir(dir);
            if (!entry) break;
            const std::string name = entry->d_name;
            if (name == "." || name == "..") continue;
            struct stat info {};
            if (::fstatat(current.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISDIR(info.st_mode)) {
                subfolder = name;
                break;
            }
            ::unlinkat(current.get(), name.c_str(), 0);
        }
        if (dir) ::closedir(dir);
        if (!subfolder.empty()) {
            current =
                platform::ScopedFd(::openat(current.get(), subfolder.c_str(), kDeepFolderFlags));
            names.push_back(subfolder);
            continue;
        }
        if (names.empty()) break;
        current = platform::ScopedFd(::openat(current.get(), "..", kDeepFolderFlags));
        // A folder that will not go would be found again and again.
        if (current.valid() && ::unlinkat(current.get(), names.back().c_str(), AT_REMOVEDIR) != 0)
            break;
        names.pop_back();
    }
    ::rmdir(folder.c_str());
}

} // namespace testing_support
