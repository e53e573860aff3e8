#include "extract/TargetChain.h"

#include "extract/ExtractStaging.h"
#include "platform/FileTransfer.h"
#include "platform/SecureRandom.h"

#include <algorithm>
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
    return CollapseLoneTopFolder(folder, SIZE_MAX);
}

bool CollapseLoneTopFolder(const std::string& folder, size_t maxLinks) {
    std::string top = folder;
    if (top.empty()) return false;
    if (top.back() != '/') top += '/';
    // The chain: each link the only item of the one before, and a real folder.
    std::vector<std::string> chain;
    std::string last = top;
    while (chain.size() < maxLinks) {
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

size_t ImpliedTopFolders(const std::vector<std::string>& names) {
    std::vector<std::vector<std::string>> paths;
    for (const std::string& name : names) {
        std::vector<std::string> parts;
        size_t start = 0;
        while (start <= name.size()) {
            size_t end = name.find('/', start);
            if (end == std::string::npos) end = name.size();
            if (end > start) parts.push_back(name.substr(start, end - start));
            start = end + 1;
        }
        if (parts.empty()) return 0;
        paths.push_back(std::move(parts));
    }
    if (paths.empty()) return 0;
    // A folder counts while every name lies strictly below it: one that is named itself, or
    // beside which a name lies, is where the archive's own items begin.
    for (size_t depth = 0;; ++depth) {
        for (const std::vector<std::string>& parts : paths)
            if (parts.size() <= depth + 1 || parts[depth] != paths.front()[depth]) return depth;
    }
}

namespace {

struct FlatItem {
    std::string relative;
    bool folder = false;
};

// Every item below folder, folders included, in name order; links are items, never followed.
void ListTree(const std::string& folder, const std::string& relative, std::vector<FlatItem>& out) {
    std::vector<std::string> names = ItemsOf(folder + relative);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string item = relative + name;
        const bool isFolder = IsRealFolder(folder + item);
        out.push_back({item, isFolder});
        if (isFolder) ListTree(folder, item + "/", out);
    }
}

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

} // namespace

std::vector<std::string> FlattenTree(const std::string& folder, FlatClash clash) {
    std::vector<std::string> dropped;
    std::string top = folder;
    if (top.empty()) return dropped;
    if (top.back() != '/') top += '/';
    std::vector<FlatItem> items;
    ListTree(top, "", items);
    // The folders step aside first, so that a file may take the name of a folder it lay in.
    std::vector<std::string> folders;
    for (const FlatItem& item : items)
        if (item.folder && item.relative.find('/') == std::string::npos)
            folders.push_back(item.relative);
    std::vector<std::string> asideNames;
    for (const std::string& name : folders) {
        const std::string aside = AsideName(ItemsOf(top));
        if (platform::RenameNoReplace(top + name, top + aside) == platform::TransferResult::Done)
            asideNames.push_back(aside);
        else
            asideNames.push_back(name);
    }
    // Where an item lies now: below its top folder's name aside.
    auto placed = [&](const std::string& relative) {
        const size_t slash = std::min(relative.find('/'), relative.size());
        const auto at = std::find(folders.begin(), folders.end(), relative.substr(0, slash));
        if (at == folders.end()) return relative;
        return asideNames[size_t(at - folders.begin())] + relative.substr(slash);
    };
    for (const FlatItem& item : items) {
        if (item.folder || item.relative.find('/') == std::string::npos) continue;
        const std::string from = top + placed(item.relative);
        const std::string name = item.relative.substr(item.relative.rfind('/') + 1);
        std::string to = top + name;
        if (Exists(to)) {
            if (clash == FlatClash::KeepFirst) {
                // Dropped from the private tree, so that its folder can go.
                ::unlink(from.c_str());
                dropped.push_back(item.relative);
                continue;
            }
            if (clash == FlatClash::Number && !IsRealFolder(to))
                for (int n = 1; Exists(to); ++n)
                    to = top + NumberedName(name, n);
        }
        if (platform::RenameNoReplace(from, to) == platform::TransferResult::Exists &&
            clash == FlatClash::Replace && !IsRealFolder(to))
            platform::RenameReplacing(from, to);
    }
    // The emptied folders go, deepest first; one that still holds an item stays.
    for (auto item = items.rbegin(); item != items.rend(); ++item)
        if (item->folder) ::rmdir((top + placed(item->relative)).c_str());
    return dropped;
}

} // namespace extract
