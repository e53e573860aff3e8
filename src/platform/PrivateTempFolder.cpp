#include "platform/PrivateTempFolder.h"

#include "platform/Environment.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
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

namespace {

// True for a folder of this user that nobody else may enter, never through a link.
bool IsOwnPrivateFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & 077) == 0;
}

// The folder used when someone else holds the usual name: tessaro-<uid>-XXXXXX in the system
// temporary folder. Only this user can have made one that passes the check, so an earlier run's
// is taken again (the next start finds what that run recorded); else mkdtemp makes it (0700).
std::string OwnSuffixedFolder(const std::string& systemTemp) {
    const std::string base = WithTrailingSeparator(systemTemp);
    const std::string prefix = "tessaro-" + std::to_string(::getuid()) + "-";
    std::vector<std::string> found;
    if (DIR* dir = ::opendir(base.c_str())) {
        while (const dirent* item = ::readdir(dir)) {
            const std::string name = item->d_name;
            if (name.size() == prefix.size() + 6 && name.rfind(prefix, 0) == 0 &&
                IsOwnPrivateFolder(base + name))
                found.push_back(name);
        }
        ::closedir(dir);
    }
    if (!found.empty()) return base + *std::min_element(found.begin(), found.end()) + "/";
    std::string pattern = base + prefix + "XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr) return "";
    const std::string folder = std::string(name.data()) + "/";
    return EnsurePrivateFolder(folder) ? folder : std::string();
}

} // namespace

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
    if (EnsurePrivateFolder(folder)) return folder;
    // Someone else holds the usual name: never a shared folder in its place.
    return OwnSuffixedFolder(systemTemp);
}

std::string PrivateCacheFolder() {
    std::string base = GetEnvironmentValue("XDG_CACHE_HOME");
    // A relative path there is no cache folder: the default stands in, as the base directory
    // rules say.
    if (base.empty() || base.front() != kSeparator) base = HomeFolder() + ".cache";
    base = WithTrailingSeparator(base);
    // The cache folder is the user's to place (a link to another disk is theirs too); a missing
    // one is made for the user alone, with the folders above it.
    std::vector<std::string> missing;
    for (std::string path = base; path.size() > 1;) {
        while (path.size() > 1 && path.back() == kSeparator)
            path.pop_back();
        struct stat info {};
        if (::stat(path.c_str(), &info) == 0) {
            if (!S_ISDIR(info.st_mode)) return "";
            break;
        }
        missing.push_back(path);
        const size_t slash = path.find_last_of(kSeparator);
        if (slash == std::string::npos) return "";
        path.resize(slash + 1);
    }
    for (auto it = missing.rbegin(); it != missing.rend(); ++it)
        if (::mkdir(it->c_str(), 0700) != 0 && errno != EEXIST) return "";
    const std::string folder = base + "tessaro/";
    return EnsurePrivateFolder(folder) ? folder : std::string();
}

} // namespace platform
