#include "extract/TargetChain.h"

#include "platform/FileTransfer.h"
#include "platform/SecureRandom.h"

#include <cstdio>
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace extract {

namespace {

std::vector<std::string> ItemsOf(const std::string& folder) {
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

bool IsRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// A name for the chain while its content moves up: hidden, and none of the names that move.
std::string AsideName(const std::vector<std::string>& taken) {
    for (;;) {
        uint8_t bytes[8] = {};
        platform::FillSecureRandom(bytes, sizeof bytes);
        char token[17];
        for (size_t i = 0; i < sizeof bytes; ++i)
            std::snprintf(token + 2 * i, 3, "%02x", bytes[i]);
        const std::string name = ".qtmpdir" + std::string(token);
        bool free = true;
        for (const std::string& item : taken)
            free = free && item != name;
        if (free) return name;
    }
}

} // namespace

bool CollapseLoneTopFolder(const std::string& folder) {
    std::string top = folder;
    if (top.empty()) return false;
    if (top.back() != '/') top += '/';
    // The chain: each link the only item of the one before, and a real folder.
    std::vector<std::string> chain;
    std::string last = top;
    for (;;) {
        const std::vector<std::string> items = ItemsOf(last);
        if (items.size() != 1 || !IsRealFolder(last + items[0])) break;
        chain.push_back(items[0]);
        last += items[0] + "/";
    }
    if (chain.empty()) return false;
    const std::vector<std::string> content = ItemsOf(last);
    // The chain steps aside first, so that its content may take any name, its first link's too.
    const std::string aside = AsideName(content);
    if (platform::RenameNoReplace(top + chain.front(), top + aside) !=
        platform::TransferResult::Done)
        return false;
    std::string moved = top + aside + "/";
    for (size_t i = 1; i < chain.size(); ++i)
        moved += chain[i] + "/";
    for (const std::string& item : content)
        if (platform::RenameNoReplace(moved + item, top + item) != platform::TransferResult::Done) {
            // What stays keeps its visible name.
            platform::RenameNoReplace(top + aside, top + chain.front());
            return false;
        }
    // The emptied chain goes, deepest folder first.
    for (size_t depth = chain.size(); depth > 0; --depth) {
        std::string path = top + aside;
        for (size_t i = 1; i < depth; ++i)
            path += "/" + chain[i];
        if (::rmdir(path.c_str()) != 0) return false;
    }
    return true;
}

} // namespace extract
