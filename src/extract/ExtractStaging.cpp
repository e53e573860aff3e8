#include "extract/ExtractStaging.h"

#include "extract/UnfinishedEntries.h"
#include "platform/FileSystem.h"
#include "util/FolderDeletion.h"

#include <algorithm>
#include <condition_variable>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <mutex>
#include <random>
#include <stdio.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace extract {
namespace {

using platform::ScopedFd;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// The names in an open folder ("." and ".." left out). The folder fd stays open.
std::vector<std::string> NamesIn(int folderFd) {
    std::vector<std::string> names;
    int copy = ::dup(folderFd);
    if (copy < 0) return names;
    DIR* dir = ::fdopendir(copy);
    if (!dir) {
        ::close(copy);
        return names;
    }
    ::rewinddir(dir);
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") names.push_back(std::move(name));
    }
    ::closedir(dir);
    return names;
}

bool LstatAt(int folderFd, const std::string& name, struct stat& info) {
    return ::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

struct StagedTree {
    std::vector<std::pair<std::string, std::string>> links; // relative path, target
    std::map<std::pair<dev_t, ino_t>, std::vector<std::string>> linkedFiles;
    std::map<std::pair<dev_t, ino_t>, nlink_t> linkCounts;
};

// Opens a folder below baseFd one component at a time, never through a link.
ScopedFd OpenFolderBelow(int baseFd, const std::string& relative) {
    ScopedFd current(::dup(baseFd));
    size_t start = 0;
    while (current.valid() && start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        current = ScopedFd(::openat(current.get(), part.c_str(), kFolderFlags));
    }
    return current;
}

ScopedFd OpenFolderNoFollow(const std::string& path) {
    const ScopedFd root(::open("/", kFolderFlags));
    return root.valid() ? OpenFolderBelow(root.get(), path) : ScopedFd();
}

// Reads one folder of the tree: its links and hard-linked files go to `tree`, its subfolders
// (relative paths with a trailing "/") to `folders`.
void CollectFolder(int topFd, const std::string& prefix, StagedTree& tree,
                   std::vector<std::string>& folders) {
    ScopedFd folder = OpenFolderBelow(topFd, prefix);
    if (!folder.valid()) return;
    for (const std::string& name : NamesIn(folder.get())) {
        struct stat info {};
        if (!LstatAt(folder.get(), name, info)) continue;
        std::string relative = prefix + name;
        if (S_ISLNK(info.st_mode)) {
            std::string target(static_cast<size_t>(info.st_size) + 1, '\0');
            ssize_t length = ::readlinkat(folder.get(), name.c_str(), target.data(), target.size());
            target.resize(length < 0 ? 0 : static_cast<size_t>(length));
            tree.links.emplace_back(relative, target);
        } else if (S_ISDIR(info.st_mode)) {
            folders.push_back(relative + "/");
        } else if (info.st_nlink > 1) {
            auto key = std::make_pair(info.st_dev, info.st_ino);
            tree.linkedFiles[key].push_back(relative);
            tree.linkCounts[key] = info.st_nlink;
        }
    }
}

// Walks the whole tree with a few threads: right after a large extraction the walk is one stat
// per file, and the folders are read side by side. Only a handful of folders are open at once.
// The helpers start once two folders wait: a tree of one folder after another (one file, or an
// archive's own folder) costs no thread.
void Collect(int topFd, StagedTree& tree) {
    std::vector<std::string> pending{""};
    while (pending.size() == 1) {
        const std::string prefix = std::move(pending.back());
        pending.pop_back();
        CollectFolder(topFd, prefix, tree, pending);
    }
    std::mutex lock;
    std::condition_variable changed;
    int reading = 0;
    const auto work = [&] {
        StagedTree found;
        std::vector<std::string> folders;
        std::unique_lock guard(lock);
        for (;;) {
            changed.wait(guard, [&] { return !pending.empty() || reading == 0; });
            if (pending.empty()) break;
            const std::string prefix = std::move(pending.back());
            pending.pop_back();
            ++reading;
            guard.unlock();
            folders.clear();
            CollectFolder(topFd, prefix, found, folders);
            guard.lock();
            for (std::string& folder : folders)
                pending.push_back(std::move(folder));
            --reading;
            changed.notify_all();
        }
        tree.links.insert(tree.links.end(), found.links.begin(), found.links.end());
        for (auto& [key, paths] : found.linkedFiles) {
            auto& all = tree.linkedFiles[key];
            all.insert(all.end(), paths.begin(), paths.end());
            tree.linkCounts[key] = found.linkCounts[key];
        }
    };
    const unsigned helpers =
        pending.empty() ? 0 : std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1);
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    // The same order whatever thread read what.
    std::sort(tree.links.begin(), tree.links.end());
    for (auto& [key, paths] : tree.linkedFiles)
        std::sort(paths.begin(), paths.end());
}

// A relative link target stays inside the top when ".." never climbs above it and no folder on
// the way is itself a link (a link there would make ".." after it mean something else). A target
// that is a link again must stay inside in its turn: a chain is as safe as its last link. A link
// to nothing in the tree (its target dropped or never there) would, once moved, lead to whatever
// the output folder holds under that name: it goes too.
bool LinkStaysInside(const std::string& top, const std::string& relative, const std::string& target,
                     int depth = 0) {
    if (target.empty() || target[0] == '/' || depth > 40) return false;
    std::vector<std::string> stack;
    size_t slash = relative.rfind('/');
    std::string walk = slash == std::string::npos ? "" : relative.substr(0, slash + 1);
    walk += target;
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= walk.size()) {
        size_t end = walk.find('/', start);
        if (end == std::string::npos) end = walk.size();
        parts.push_back(walk.substr(start, end - start));
        start = end + 1;
    }
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (stack.empty()) return false;
            stack.pop_back();
            continue;
        }
        stack.push_back(part);
        if (i + 1 == parts.size()) break;
        std::string sofar = top;
        for (const std::string& piece : stack)
            sofar += piece + "/";
        sofar.pop_back();
        struct stat info {};
        if (::lstat(sofar.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return false;
    }
    if (stack.empty()) return true;
    std::string reached;
    for (const std::string& piece : stack)
        reached += (reached.empty() ? "" : "/") + piece;
    struct stat info {};
    if (::lstat((top + reached).c_str(), &info) != 0) return false;
    if (!S_ISLNK(info.st_mode)) return true;
    std::string next(static_cast<size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink((top + reached).c_str(), next.data(), next.size());
    if (length < 0) return false;
    next.resize(static_cast<size_t>(length));
    return LinkStaysInside(top, reached, next, depth + 1);
}

// Gives the item under `name` in `toFd` a free numbered name (the existing one moves aside).
bool MoveExistingAside(int toFd, const std::string& name) {
    for (int number = 1; number < 100000; ++number) {
        std::string aside = NumberedName(name, number);
        if (::renameat2(toFd, name.c_str(), toFd, aside.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

// Moves the staged item under a free numbered name; returns that name or "".
std::string MoveUnderNumberedName(int fromFd, int toFd, const std::string& name) {
    for (int number = 1; number < 100000; ++number) {
        std::string renamed = NumberedName(name, number);
        if (::renameat2(fromFd, name.c_str(), toFd, renamed.c_str(), RENAME_NOREPLACE) == 0)
            return renamed;
        if (errno != EEXIST) return "";
    }
    return "";
}

void MoveItems(int fromFd, int toFd, const std::string& prefix, OverwritePolicy policy,
               const OverwriteQuestion& ask, MoveReport& report) {
    for (const std::string& name : NamesIn(fromFd)) {
        std::string relative = prefix + name;
        if (::renameat2(fromFd, name.c_str(), toFd, name.c_str(), RENAME_NOREPLACE) == 0) {
            report.moved.push_back(relative);
            continue;
        }
        if (errno != EEXIST) {
            report.failed.push_back(relative);
            continue;
        }
        struct stat source {
        }, existing{};
        if (!LstatAt(fromFd, name, source) || !LstatAt(toFd, name, existing)) {
            report.failed.push_back(relative);
            continue;
        }
        if (S_ISDIR(source.st_mode) && S_ISDIR(existing.st_mode)) {
            ScopedFd fromChild(::openat(fromFd, name.c_str(), kFolderFlags));
            ScopedFd toChild(::openat(toFd, name.c_str(), kFolderFlags));
            if (fromChild.valid() && toChild.valid())
                MoveItems(fromChild.get(), toChild.get(), relative + "/", policy, ask, report);
            else
                report.failed.push_back(relative);
            continue;
        }
        OverwritePolicy choice = policy;
        if (choice == OverwritePolicy::Ask) choice = ask ? ask(relative) : OverwritePolicy::Skip;
        switch (choice) {
        case OverwritePolicy::Ask:
        case OverwritePolicy::Skip:
            report.skipped.push_back(relative);
            break;
        case OverwritePolicy::Overwrite:
            // A user's folder is never replaced by a file of the archive.
            if (S_ISDIR(existing.st_mode)) {
                report.skipped.push_back(relative);
            } else if (::renameat(fromFd, name.c_str(), toFd, name.c_str()) == 0) {
                report.moved.push_back(relative);
            } else if (::unlinkat(toFd, name.c_str(), 0) == 0 &&
                       ::renameat2(fromFd, name.c_str(), toFd, name.c_str(), RENAME_NOREPLACE) ==
                           0) {
                report.moved.push_back(relative);
            } else {
                report.failed.push_back(relative);
            }
            break;
        case OverwritePolicy::RenameExtracted: {
            std::string renamed = MoveUnderNumberedName(fromFd, toFd, name);
            if (renamed.empty())
                report.failed.push_back(relative);
            else
                report.moved.push_back(prefix + renamed);
            break;
        }
        case OverwritePolicy::RenameExisting:
            if (MoveExistingAside(toFd, name) &&
                ::renameat2(fromFd, name.c_str(), toFd, name.c_str(), RENAME_NOREPLACE) == 0)
                report.moved.push_back(relative);
            else
                report.failed.push_back(relative);
            break;
        }
    }
}

} // namespace

bool EntryPathBelow(const std::string& name, std::string& relative) {
    relative.clear();
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        relative += (relative.empty() ? "" : "/") + part;
    }
    return !relative.empty();
}

std::string SevenZipOverwriteSwitch(OverwritePolicy policy) {
    switch (policy) {
    case OverwritePolicy::Overwrite:
        return "-aoa";
    case OverwritePolicy::Skip:
        return "-aos";
    case OverwritePolicy::RenameExtracted:
        return "-aou";
    case OverwritePolicy::RenameExisting:
        return "-aot";
    case OverwritePolicy::Ask:
        return "-aos";
    }
    return "-aos";
}

OverwritePolicy OverwritePolicyFromSetting(int value) {
    switch (value) {
    case 1:
        return OverwritePolicy::RenameExtracted;
    case 2:
        return OverwritePolicy::RenameExisting;
    case 3:
        return OverwritePolicy::Overwrite;
    case 4:
        return OverwritePolicy::Ask;
    default:
        return OverwritePolicy::Skip;
    }
}

std::string NumberedName(const std::string& name, int number) {
    size_t dot = name.rfind('.');
    std::string suffix = "_" + std::to_string(number);
    if (dot == std::string::npos || dot == 0) return name + suffix;
    return name.substr(0, dot) + suffix + name.substr(dot);
}

StagingFolder::StagingFolder(const std::string& outputFolder) {
    std::string output = outputFolder;
    if (output.empty()) return;
    if (output.back() != '/') output += '/';
    std::error_code ignored;
    std::filesystem::create_directories(output, ignored);
    std::random_device random;
    for (int attempt = 0; attempt < 16; ++attempt) {
        char token[17];
        std::snprintf(token, sizeof token, "%08x%08x", random(), random());
        std::string candidate = output + ".qetmp" + token;
        // Written down before it exists, so no moment of its life goes unrecorded.
        record_ = platform::JournalEntry(kExtractionStagingRecord, {candidate + "/", output});
        if (::mkdir(candidate.c_str(), 0700) == 0) {
            path_ = candidate + "/";
            return;
        }
        const int error = errno;
        record_.Done();
        if (error != EEXIST) return;
    }
}

StagingFolder::~StagingFolder() {
    if (!path_.empty()) DeleteFolderTree(path_.substr(0, path_.size() - 1));
    record_.Done();
}

std::vector<std::string> RemoveEscapingItems(const std::string& stagingFolder) {
    std::vector<std::string> removed;
    std::string top = stagingFolder;
    if (top.empty()) return removed;
    if (top.back() != '/') top += '/';
    ScopedFd topFd = OpenFolderNoFollow(top);
    if (!topFd.valid()) return removed;
    StagedTree tree;
    Collect(topFd.get(), tree);
    for (const auto& [relative, target] : tree.links) {
        if (LinkStaysInside(top, relative, target)) continue;
        if (::unlinkat(topFd.get(), relative.c_str(), 0) == 0) removed.push_back(relative);
    }
    for (const auto& [key, paths] : tree.linkedFiles) {
        if (tree.linkCounts[key] <= paths.size()) continue;
        for (const std::string& relative : paths)
            if (::unlinkat(topFd.get(), relative.c_str(), 0) == 0) removed.push_back(relative);
    }
    return removed;
}

std::vector<std::string> RemoveFailedEntries(const std::string& folder,
                                             const std::vector<std::string>& names) {
    std::vector<std::string> listed;
    ScopedFd top = OpenFolderNoFollow(folder);
    for (const std::string& name : names) {
        std::string relative;
        const bool inside = EntryPathBelow(name, relative);
        const std::string& shown = inside ? relative : name;
        if (std::find(listed.begin(), listed.end(), shown) == listed.end()) listed.push_back(shown);
        if (!inside || !top.valid()) continue;
        const size_t slash = relative.rfind('/');
        const std::string leaf = slash == std::string::npos ? relative : relative.substr(slash + 1);
        ScopedFd parent =
            OpenFolderBelow(top.get(), slash == std::string::npos ? "" : relative.substr(0, slash));
        struct stat info {};
        // A folder of that name keeps the entries below it that came out whole.
        if (parent.valid() && LstatAt(parent.get(), leaf, info) && !S_ISDIR(info.st_mode))
            ::unlinkat(parent.get(), leaf.c_str(), 0);
    }
    return listed;
}

namespace {

struct StagedFile {
    std::string relative;
    uint64_t size = 0;
    timespec changed{};
};

bool ChangedLater(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

// The regular files of a tree, with their sizes and the times they were last changed (written,
// or given their times back by the tool). Links are never followed.
std::vector<StagedFile> StagedFiles(int topFd) {
    std::vector<StagedFile> files;
    std::vector<std::string> pending{""};
    while (!pending.empty()) {
        const std::string prefix = std::move(pending.back());
        pending.pop_back();
        ScopedFd folder = OpenFolderBelow(topFd, prefix);
        if (!folder.valid()) continue;
        for (const std::string& name : NamesIn(folder.get())) {
            struct stat info {};
            if (!LstatAt(folder.get(), name, info)) continue;
            if (S_ISDIR(info.st_mode))
                pending.push_back(prefix + name + "/");
            else if (S_ISREG(info.st_mode))
                files.push_back({prefix + name, uint64_t(info.st_size), info.st_ctim});
        }
    }
    return files;
}

// The folder that holds the item at relative below the top, reached through real folders only,
// and the item's own name.
ScopedFd ParentBelow(int topFd, const std::string& relative, std::string& leaf) {
    const size_t slash = relative.rfind('/');
    leaf = slash == std::string::npos ? relative : relative.substr(slash + 1);
    return OpenFolderBelow(topFd, slash == std::string::npos ? "" : relative.substr(0, slash));
}

// Removes the item at relative below the top (flags as unlinkat takes them).
bool RemoveBelow(int topFd, const std::string& relative, int flags) {
    std::string leaf;
    ScopedFd parent = ParentBelow(topFd, relative, leaf);
    return parent.valid() && ::unlinkat(parent.get(), leaf.c_str(), flags) == 0;
}

bool ExistsBelow(int topFd, const std::string& relative) {
    std::string leaf;
    ScopedFd parent = ParentBelow(topFd, relative, leaf);
    struct stat info {};
    return parent.valid() && LstatAt(parent.get(), leaf, info);
}

bool IsAtOrBelow(const std::string& path, const std::string& entry) {
    return path.compare(0, entry.size(), entry) == 0 &&
           (path.size() == entry.size() || path[entry.size()] == '/');
}

// The listed files the run was asked for that are not in the folder at all: the tool stopped
// before it reached them. Files left out already are not named twice; a flat run ("e") writes
// each under its leaf name. Nothing where the listing or what was asked is not known.
std::vector<std::string> NeverWrittenEntries(int topFd, const ListedEntrySizes& listed,
                                             const AskedEntries& asked,
                                             const std::unordered_set<std::string>& leftOut) {
    std::vector<std::string> missing;
    if (!listed.known || !asked.known) return missing;
    std::vector<std::string> chosen;
    for (const std::string& name : asked.paths) {
        std::string relative;
        // A choice that climbs out or names nothing reaches what 7-Zip makes of it: unknown.
        if (!EntryPathBelow(name, relative)) return missing;
        chosen.push_back(relative);
    }
    std::unordered_set<std::string> seen;
    for (const std::string& path : listed.files) {
        std::string relative;
        // A name that climbs out is written elsewhere by 7-Zip; an entry listed twice is one file.
        if (!EntryPathBelow(path, relative) || !seen.insert(relative).second) continue;
        if (!chosen.empty() && std::none_of(chosen.begin(), chosen.end(), [&](const auto& entry) {
                return IsAtOrBelow(relative, entry);
            }))
            continue;
        const size_t slash = relative.rfind('/');
        const std::string written =
            asked.flat && slash != std::string::npos ? relative.substr(slash + 1) : relative;
        if (leftOut.count(relative) || leftOut.count(written) || ExistsBelow(topFd, written))
            continue;
        missing.push_back(relative);
    }
    return missing;
}

// Removes the folders above relative that are left empty, up to the top, but for the folders
// the listing names as entries of their own.
void RemoveEmptiedFolders(int topFd, const std::string& relative, const ListedEntrySizes& listed) {
    std::string folder = relative;
    for (size_t slash = folder.rfind('/'); slash != std::string::npos; slash = folder.rfind('/')) {
        folder.resize(slash);
        if (listed.folders.count(folder) || !RemoveBelow(topFd, folder, AT_REMOVEDIR)) return;
    }
}

} // namespace

std::vector<std::string> LeaveOutUnfinishedEntries(const std::string& folder, bool toolFailed,
                                                   const std::vector<std::string>& named,
                                                   const ListedEntrySizes& listed,
                                                   const AskedEntries& asked) {
    ScopedFd top = OpenFolderNoFollow(folder);
    std::vector<StagedFile> files;
    if (toolFailed && top.valid()) files = StagedFiles(top.get());
    std::vector<std::string> leftOut = RemoveFailedEntries(folder, named);
    if (!top.valid()) return leftOut;
    std::vector<std::string> removed;
    std::unordered_set<std::string> namedPaths;
    for (const std::string& name : named) {
        std::string relative;
        if (EntryPathBelow(name, relative) && namedPaths.insert(relative).second)
            removed.push_back(relative);
    }
    // Where the tool named none, the file it was writing when it stopped is the one it changed
    // last; the clock of file times is coarse, so every file changed at that last tick counts.
    timespec last{};
    for (const StagedFile& file : files)
        if (named.empty() && !listed.inputs.count(file.relative) &&
            ChangedLater(file.changed, last))
            last = file.changed;
    for (const StagedFile& file : files) {
        if (namedPaths.count(file.relative) || listed.inputs.count(file.relative)) continue;
        uint64_t size = 0;
        const bool cut = listed.known && listed.SizeOf(file.relative, size)
                             ? size != file.size
                             : named.empty() && !ChangedLater(last, file.changed);
        if (!cut || !RemoveBelow(top.get(), file.relative, 0)) continue;
        removed.push_back(file.relative);
        leftOut.push_back(file.relative);
    }
    for (const std::string& relative : removed)
        RemoveEmptiedFolders(top.get(), relative, listed);
    if (!toolFailed) return leftOut;
    const std::unordered_set<std::string> already(leftOut.begin(), leftOut.end());
    for (std::string& relative : NeverWrittenEntries(top.get(), listed, asked, already))
        leftOut.push_back(std::move(relative));
    return leftOut;
}

MoveReport MoveStagedItems(const std::string& from, const std::string& to, OverwritePolicy policy,
                           const OverwriteQuestion& ask) {
    MoveReport report;
    ScopedFd fromFd = OpenFolderNoFollow(from);
    ScopedFd toFd = OpenFolderNoFollow(to);
    if (!fromFd.valid() || !toFd.valid()) {
        report.failed.push_back("");
        return report;
    }
    MoveItems(fromFd.get(), toFd.get(), "", policy, ask, report);
    return report;
}

} // namespace extract
