#include "platform/PrivateTempFolder.h"

#include "platform/Environment.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {

bool EnsurePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::string path = folder;
    while (path.size() > 1 && path.back() == kSeparator)
        path.pop_back();
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return false;
    if ((info.st_mode & 077) != 0) return false;
    return true;
}

bool EnsurePrivateFolderAndParents(const std::string& folder) {
    if (EnsurePrivateFolder(folder)) return true;
    // The missing folders above it, nearest first, up to the first one that exists.
    std::vector<std::string> missing;
    std::string path = folder;
    while (true) {
        while (path.size() > 1 && path.back() == kSeparator)
            path.pop_back();
        const size_t slash = path.find_last_of(kSeparator);
        if (slash == std::string::npos || slash == 0) return false;
        path.resize(slash + 1);
        // Without its trailing separator, so a link is seen as a link.
        const std::string item = path.substr(0, path.size() - 1);
        struct stat info {};
        if (::lstat(item.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return false; // never made through a link
            break;
        }
        missing.push_back(path);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (!EnsurePrivateFolder(*it)) return false;
    return EnsurePrivateFolder(folder);
}

std::string PrivateTempFolder() {
    std::string runtime = GetEnvironmentValue("XDG_RUNTIME_DIR");
    if (!runtime.empty()) {
        std::string folder = WithTrailingSeparator(runtime) + "tessaro/";
        if (EnsurePrivateFolder(folder)) return folder;
    }
    std::string systemTemp = GetEnvironmentValue("TMPDIR");
    if (systemTemp.empty()) systemTemp = "/tmp";
    std::string folder =
        WithTrailingSeparator(systemTemp) + "tessaro-" + std::to_string(::getuid()) + "/";
    return EnsurePrivateFolder(folder) ? folder : std::string();
}

} // namespace platform
