#include "platform/PrivateTempFolder.h"

#include "platform/Environment.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool EnsurePrivateFolder(const std::string& folder) {
    if (folder.empty()) return false;
    std::string path = folder;
    while (path.size() > 1 && path.back() == kSeparator) path.pop_back();
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return false;
    if (!S_ISDIR(info.st_mode) || info.st_uid != ::getuid()) return false;
    if ((info.st_mode & 077) != 0) return false;
    return true;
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
