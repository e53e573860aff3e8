#include "extract/ExtractStaging.h"

#include "extract/StagedTreeWalk.h"
#include "extract/UnfinishedEntries.h"
#include "platform/FileBlocks.h"
#include "platform/FileSystem.h"
#include "platform/FileTransfer.h"
#include "platform/FolderListing.h"
#include "platform/HeldFolder.h"
#include "platform/TemporaryBeside.h"
#include "util/FolderDeletion.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace extract {
namespace {

using platform::ScopedFd;

bool LstatAt(int folderFd, const std::string& name, struct stat& info) {
    return ::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

struct StagedTree {
    std::vector<std::pair<std::string, std::string>> links; // relative path, target
    std::map<std::pair<dev_t, ino_t>, std::vector<std::string>> linkedFiles;
    std::map<std::pair<dev_t, ino_t>, nlink_t> linkCounts;
};

// The links and hard-linked files of the whole tree, read by a few workers side by side: right
// after a large extraction the walk is one stat per file.
void Collect(int topFd, StagedTree& tree) {
    std::vector<StagedTree> found(kMostTreeWalkers);
    WalkStagedTree(topFd, [&found](const WalkedItem& item) {
        StagedTree& mine = found[item.worker];
        if (S_ISLNK(item.info.st_mode)) {
            std::string target(static_cast<size_t>(item.info.st_size) + 1, '\0');
            const ssize_t length =
                ::readlinkat(item.folderFd, item.name.c_str(), target.data(), target.size());
            target.resize(length < 0 ? 0 : static_cast<size_t>(length));
            mine.links.emplace_back(item.relative, std::move(target));
        } else if (!S_ISDIR(item.info.st_mode) && item.info.st_nlink > 1) {
            const auto key = std::make_pair(item.info.st_dev, item.info.st_ino);
            mine.linkedFiles[key].push_back(item.relative);
            mine.linkCounts[key] = item.info.st_nlink;
        }
    });
    for (StagedTree& part : found) {
        tree.links.insert(tree.links.end(), part.links.begin(), part.links.end());
        for (auto& [key, paths] : part.linkedFiles) {
            auto& all = tree.linkedFiles[key];
            all.insert(all.end(), paths.begin(), paths.end());
            tree.linkCounts[key] = part.linkCounts[key];
        }
    }
    // The same order whatever worker read what.
    std::sort(tree.links.begin(), tree.links.end());
    for (auto& [key, paths] : tree.linkedFiles)
        std::sort(paths.begin(), paths.end());
}

// The path below the top of the first count components of a walk.
std::string Joined(const std::vector<std::string>& components, size_t count) {
    std::string path;
    for (size_t i = 0; i < count; ++i)
        path += (i == 0 ? "" : "/") + components[i];
    return path;
}

// Whether the output folder holds nothing but real folders on the path of components (or holds
// nothing there at all, from some component on): a name the tree does not hold is resolved there
// once the tree has moved in.
bool RealFoldersInOutput(int outputFd, const std::vector<std::string>& components) {
    const std::string parent = Joined(components, components.size() - 1);
    const ScopedFd folder = OpenFolderBelow(outputFd, parent);
    if (!folder.valid()) return errno == ENOENT;
    struct stat info {};
    if (::fstatat(folder.get(), components.back().c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT;
    return S_ISDIR(info.st_mode);
}

// A relative link target stays inside the top when ".." never climbs above it, pops only a
// component that is a folder of the tree (a name the tree lacks may be a link once moved, which
// would make ".." after it mean something else) and no folder on the way is itself a link. A
// target that is a link again must stay inside in its turn: a chain is as safe as its last link.
// A target the tree does not hold is resolved in the output folder (outputFd, -1: none), through
// its real folders only; without one such a link goes.
bool LinkStaysInside(const std::string& top, int outputFd, const std::string& relative,
                     const std::string& target, int depth = 0) {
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
    struct stat info {};
    for (size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (stack.empty()) return false;
            if (::lstat((top + Joined(stack, stack.size())).c_str(), &info) != 0 ||
                !S_ISDIR(info.st_mode))
                return false;
            stack.pop_back();
            continue;
        }
        stack.push_back(part);
        if (i + 1 == parts.size()) break;
        if (::lstat((top + Joined(stack, stack.size())).c_str(), &info) == 0) {
            if (S_ISLNK(info.st_mode)) return false;
        } else if (outputFd >= 0 && !RealFoldersInOutput(outputFd, stack)) {
            return false;
        }
    }
    if (stack.empty()) return true;
    const std::string reached = Joined(stack, stack.size());
    if (::lstat((top + reached).c_str(), &info) != 0) return outputFd >= 0;
    if (!S_ISLNK(info.st_mode)) return true;
    std::string next(static_cast<size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlink((top + reached).c_str(), next.data(), next.size());
    if (length < 0) return false;
    next.resize(static_cast<size_t>(length));
    return LinkStaysInside(top, outputFd, reached, next, depth + 1);
}

// The path of an item of an open folder, for the calls that take paths.
std::string PathIn(int folderFd, const std::string& name) {
    return "/proc/self/fd/" + std::to_string(folderFd) + "/" + name;
}

// Copies the staged item into a new item `target` of toFd: a file with its content, a link as a
// link, a folder item by item. False, with nothing left at target, when it cannot be whole.
bool CopyAcross(int fromFd, const std::string& name, int toFd, const std::string& target) {
    struct stat info {};
    if (!LstatAt(fromFd, name, info)) return false;
    const std::string from = PathIn(fromFd, name), to = PathIn(toFd, target);
    if (!S_ISDIR(info.st_mode)) {
        static const std::atomic<bool> kNeverCancelled{false};
        return platform::CopyItem(from, to, kNeverCancelled, {}) == platform::TransferResult::Done;
    }
    if (platform::MakeFolderFor(to) != platform::TransferResult::Done) return false;
    ScopedFd fromChild(::openat(fromFd, name.c_str(), kStagedFolderFlags));
    ScopedFd toChild(::openat(toFd, target.c_str(), kStagedFolderFlags));
    bool whole = fromChild.valid() && toChild.valid();
    if (whole)
        for (const std::string& child : NamesIn(fromChild.get()))
            if (!(whole = CopyAcross(fromChild.get(), child, toChild.get(), child))) break;
    if (whole)
        platform::CopyFolderAttributes(from, to);
    else
        DeleteFolderTree(to);
    return whole;
}

// The path of an open folder, as the system knows it now.
std::string PathOfFolder(int folderFd) {
    std::string path(PATH_MAX, '\0');
    const ssize_t length =
        ::readlink(("/proc/self/fd/" + std::to_string(folderFd)).c_str(), path.data(), path.size());
    if (length <= 0 || size_t(length) >= path.size()) return "";
    path.resize(size_t(length));
    return path;
}

// The staged item given the name target in toFd across file systems: copied whole into a folder
// of the run's own beside target first (written down while it exists, so that a kill leaves no
// copy behind for good), so that no half item ever carries the name, then renamed; replace lets
// it take the place of an item that is not a folder. 0, or the reason (EEXIST when target is
// taken and not to be replaced).
int MoveAcross(int fromFd, const std::string& name, int toFd, const std::string& target,
               bool replace) {
    struct stat existing {};
    if (!replace && LstatAt(toFd, target, existing)) return EEXIST;
    const std::string folder = PathOfFolder(toFd);
    if (folder.empty()) return EIO;
    errno = 0;
    platform::TemporaryFolderBeside aside(folder + (folder.back() == '/' ? "" : "/") + target);
    if (!aside.Active()) return errno != 0 ? errno : EIO;
    const size_t slash = aside.Path().rfind('/');
    const ScopedFd asideFd(::openat(toFd, aside.Path().c_str() + slash + 1, kStagedFolderFlags));
    struct stat opened {};
    if (!asideFd.valid() || ::fstat(asideFd.get(), &opened) != 0 || opened.st_uid != ::geteuid())
        return EIO;
    if (!CopyAcross(fromFd, name, asideFd.get(), target)) return EIO;
    int placed = ::renameat2(asideFd.get(), target.c_str(), toFd, target.c_str(), RENAME_NOREPLACE);
    if (placed != 0 && errno == EEXIST && replace) {
        placed = ::renameat(asideFd.get(), target.c_str(), toFd, target.c_str());
        // A folder does not replace a file by a rename: the file goes once the folder is whole.
        if (placed != 0 && (errno == ENOTDIR || errno == EISDIR) &&
            LstatAt(toFd, target, existing) && !S_ISDIR(existing.st_mode) &&
            ::unlinkat(toFd, target.c_str(), 0) == 0)
            placed =
                ::renameat2(asideFd.get(), target.c_str(), toFd, target.c_str(), RENAME_NOREPLACE);
    }
    const int reason = placed == 0 ? 0 : errno;
    // The copy, when it found no place, goes with the folder.
    aside.Remove();
    if (placed != 0) return reason;
    if (DeleteFolderTree(PathIn(fromFd, name)) != 0) ::unlinkat(fromFd, name.c_str(), 0);
    return 0;
}

// The staged item under the name target in toFd, never replacing: a rename, or a copy across
// file systems. 0, or the reason (EEXIST when target is taken).
int PlaceNoReplace(int fromFd, const std::string& name, int toFd, const std::string& target) {
    if (::renameat2(fromFd, name.c_str(), toFd, target.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EXDEV) return errno;
    return MoveAcross(fromFd, name, toFd, target, false);
}

constexpr int kLastNumber = 99999;

// Why an item could not take the numbered name it was given (reason: the system's), in words.
std::string NumberedNameRefused(const std::string& numbered, int reason) {
    if (reason == ENAMETOOLONG)
        return "its renamed name " + numbered + " (" + std::to_string(numbered.size()) +
               " bytes) is too long for the file system";
    if (reason == EEXIST) return "every renamed name up to " + numbered + " is taken";
    return ::strerrordesc_np(reason);
}

// Gives the item under `name` in `toFd` a free numbered name (the existing one moves aside); why
// not, in words.
bool MoveExistingAside(int toFd, const std::string& name, std::string& why) {
    for (int number = 1;; ++number) {
        std::string aside = NumberedName(name, number);
        if (::renameat2(toFd, name.c_str(), toFd, aside.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno != EEXIST || number == kLastNumber) {
            why = "the existing item: " + NumberedNameRefused(aside, errno);
            return false;
        }
    }
}

// Moves the staged item under a free numbered name; returns that name, or "" and why not.
std::string MoveUnderNumberedName(int fromFd, int toFd, const std::string& name, std::string& why) {
    for (int number = 1;; ++number) {
        std::string renamed = NumberedName(name, number);
        const int reason = PlaceNoReplace(fromFd, name, toFd, renamed);
        if (reason == 0) return renamed;
        if (reason != EEXIST || number == kLastNumber) {
            why = NumberedNameRefused(renamed, reason);
            return "";
        }
    }
}

// Whether the destination's item is a folder to merge into: a folder, or with throughLinks a
// link that leads to one.
bool MergesInto(int toFd, const std::string& name, const struct stat& existing, bool throughLinks) {
    if (S_ISDIR(existing.st_mode)) return true;
    struct stat followed {};
    return throughLinks && S_ISLNK(existing.st_mode) &&
           ::fstatat(toFd, name.c_str(), &followed, 0) == 0 && S_ISDIR(followed.st_mode);
}

// What the destination holds under a name, in words.
std::string KindOf(const struct stat& info) {
    if (S_ISLNK(info.st_mode)) return "a link";
    if (S_ISREG(info.st_mode)) return "a file";
    if (S_ISDIR(info.st_mode)) return "a folder";
    return "an item";
}

// Why a staged folder stays out when the destination holds something else under its name.
std::string HeldReason(const MoveChoices& choices, const std::string& relative,
                       const struct stat& existing) {
    if (choices.shownAbove.empty())
        return "the output holds " + KindOf(existing) + " named " + relative;
    return choices.shownAbove + relative + " is " + KindOf(existing);
}

// Every item a staged folder holds (its files, links and empty folders; the folder itself when
// it holds nothing), each failed for reason, in name order.
void LeaveOutFolder(int fromFd, const std::string& name, const std::string& relative,
                    const std::string& reason, MoveReport& report) {
    std::vector<std::string> leaves;
    const ScopedFd folder(::openat(fromFd, name.c_str(), kStagedFolderFlags));
    if (folder.valid()) {
        std::vector<std::vector<std::string>> files(kMostTreeWalkers), folders(kMostTreeWalkers);
        std::vector<std::unordered_set<std::string>> holding(kMostTreeWalkers);
        WalkStagedTree(folder.get(), [&](const WalkedItem& item) {
            (S_ISDIR(item.info.st_mode) ? folders : files)[item.worker].push_back(item.relative);
            const size_t slash = item.relative.rfind('/');
            if (slash != std::string::npos)
                holding[item.worker].insert(item.relative.substr(0, slash));
        });
        std::unordered_set<std::string> held;
        for (auto& part : holding)
            held.merge(part);
        for (unsigned worker = 0; worker < kMostTreeWalkers; ++worker) {
            for (std::string& file : files[worker])
                leaves.push_back(relative + "/" + file);
            for (std::string& inner : folders[worker])
                if (!held.count(inner)) leaves.push_back(relative + "/" + inner);
        }
        std::sort(leaves.begin(), leaves.end());
    }
    if (leaves.empty()) leaves.push_back(relative);
    for (std::string& leaf : leaves) {
        report.reasons[leaf] = reason;
        report.failed.push_back(std::move(leaf));
    }
}

bool OwnedByRootOrUser(const struct stat& info) {
    return info.st_uid == 0 || info.st_uid == ::geteuid();
}

enum class LinkWalk {
    Opened,
    AnotherUsersLink, // a link on the way is neither root's nor the user's
    Failed,           // errno says why
};

// Opens the folder under name in folderFd. A link is followed only when root or the user owns
// it, and its target is walked one component at a time by the same rule: a link another user
// could plant (in a shared folder that is not sticky) never leads anywhere.
LinkWalk OpenThroughOwnLinks(int folderFd, const std::string& name, ScopedFd& opened,
                             int depth = 0) {
    const ScopedFd item(::openat(folderFd, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    struct stat info {};
    if (!item.valid() || ::fstat(item.get(), &info) != 0) return LinkWalk::Failed;
    if (!S_ISLNK(info.st_mode)) {
        // The very item looked at, never a link put in its place since.
        opened = ScopedFd(::openat(item.get(), ".", kStagedFolderFlags));
        return opened.valid() ? LinkWalk::Opened : LinkWalk::Failed;
    }
    if (!OwnedByRootOrUser(info)) return LinkWalk::AnotherUsersLink;
    if (depth > 40) {
        errno = ELOOP;
        return LinkWalk::Failed;
    }
    std::string target(static_cast<size_t>(info.st_size) + 1, '\0');
    const ssize_t length = ::readlinkat(item.get(), "", target.data(), target.size());
    if (length <= 0) return LinkWalk::Failed;
    target.resize(static_cast<size_t>(length));
    ScopedFd current(target[0] == '/' ? ::open("/", kStagedFolderFlags) : ::dup(folderFd));
    size_t start = 0;
    while (current.valid() && start < target.size()) {
        size_t end = target.find('/', start);
        if (end == std::string::npos) end = target.size();
        const std::string part = target.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            current = ScopedFd(::openat(current.get(), "..", kStagedFolderFlags));
            continue;
        }
        ScopedFd next;
        const LinkWalk walked = OpenThroughOwnLinks(current.get(), part, next, depth + 1);
        if (walked != LinkWalk::Opened) return walked;
        current = std::move(next);
    }
    if (!current.valid()) return LinkWalk::Failed;
    opened = std::move(current);
    return LinkWalk::Opened;
}

void MoveItems(int fromFd, int toFd, const std::string& prefix, OverwritePolicy policy,
               const OverwriteQuestion& ask, const MoveChoices& choices, MoveReport& report);

// Merges the staged folder name into the destination's folder of that name, opened without
// following a link (but for the user's own links on the absolute road). False, with errno,
// when the destination's item is no folder to merge into, then or by now; true when it was
// merged or its items were left out and named.
bool MergeFolder(int fromFd, int toFd, const std::string& name, const std::string& relative,
                 OverwritePolicy policy, const OverwriteQuestion& ask, const MoveChoices& choices,
                 MoveReport& report) {
    ScopedFd toChild;
    if (choices.throughFolderLinks) {
        const LinkWalk walked = OpenThroughOwnLinks(toFd, name, toChild);
        if (walked == LinkWalk::AnotherUsersLink) {
            LeaveOutFolder(fromFd, name, relative,
                           choices.shownAbove + relative + " leads through a link of another user",
                           report);
            return true;
        }
    } else {
        toChild = ScopedFd(::openat(toFd, name.c_str(), kStagedFolderFlags));
    }
    if (!toChild.valid()) return false;
    const ScopedFd fromChild(::openat(fromFd, name.c_str(), kStagedFolderFlags));
    if (!fromChild.valid()) {
        report.failed.push_back(relative);
        report.reasons[relative] = ::strerrordesc_np(errno);
        return true;
    }
    MoveItems(fromChild.get(), toChild.get(), relative + "/", policy, ask, choices, report);
    return true;
}

void MoveItems(int fromFd, int toFd, const std::string& prefix, OverwritePolicy policy,
               const OverwriteQuestion& ask, const MoveChoices& choices, MoveReport& report) {
    for (const std::string& name : NamesIn(fromFd)) {
        if (prefix.empty() && !choices.only.empty() &&
            std::find(choices.only.begin(), choices.only.end(), name) == choices.only.end())
            continue;
        std::string relative = prefix + name;
        const int placed = PlaceNoReplace(fromFd, name, toFd, name);
        if (placed == 0) {
            report.moved.push_back(relative);
            continue;
        }
        if (placed != EEXIST) {
            report.failed.push_back(relative);
            report.reasons[relative] = ::strerrordesc_np(placed);
            continue;
        }
        struct stat source {
        }, existing{};
        if (!LstatAt(fromFd, name, source) || !LstatAt(toFd, name, existing)) {
            report.failed.push_back(relative);
            continue;
        }
        if (S_ISDIR(source.st_mode) && (S_ISDIR(existing.st_mode) || (choices.throughFolderLinks &&
                                                                      S_ISLNK(existing.st_mode)))) {
            if (MergeFolder(fromFd, toFd, name, relative, policy, ask, choices, report)) continue;
            // Put out of the way since it was looked at (a folder swapped for a link while the
            // move runs), or no folder to enter: judged by what is there now.
            const int reason = errno;
            if (!LstatAt(toFd, name, existing) || S_ISDIR(existing.st_mode)) {
                LeaveOutFolder(fromFd, name, relative,
                               "the folder " + choices.shownAbove + relative +
                                   " could not be opened: " + ::strerrordesc_np(reason),
                               report);
                continue;
            }
        }
        const bool answered = policy == OverwritePolicy::Ask && ask;
        OverwritePolicy choice = policy;
        if (choice == OverwritePolicy::Ask) choice = ask ? ask(relative) : OverwritePolicy::Skip;
        // A folder is never dropped unasked because a link or a file holds its name: unlike a
        // file kept in its place, its items reach the output by no other name.
        if (S_ISDIR(source.st_mode) && !S_ISDIR(existing.st_mode) && !answered &&
            (choice == OverwritePolicy::Skip || choice == OverwritePolicy::Ask)) {
            LeaveOutFolder(fromFd, name, relative, HeldReason(choices, relative, existing), report);
            continue;
        }
        // Nor is a file, where a folder holds its name: that folder is no older copy of it, and a
        // user's folder is never replaced by a file of the archive.
        if (!S_ISDIR(source.st_mode) &&
            (choice == OverwritePolicy::Overwrite ||
             (!answered && (choice == OverwritePolicy::Skip || choice == OverwritePolicy::Ask))) &&
            MergesInto(toFd, name, existing, choices.throughFolderLinks)) {
            report.failed.push_back(relative);
            report.reasons[relative] = HeldReason(choices, relative, existing);
            continue;
        }
        switch (choice) {
        case OverwritePolicy::Ask:
        case OverwritePolicy::Skip:
            report.skipped.push_back(relative);
            break;
        case OverwritePolicy::Overwrite:
            // A user's folder is never replaced by a file of the archive.
            if (MergesInto(toFd, name, existing, choices.throughFolderLinks)) {
                report.skipped.push_back(relative);
            } else if (::renameat(fromFd, name.c_str(), toFd, name.c_str()) == 0) {
                report.moved.push_back(relative);
            } else if (errno == EXDEV) {
                // The user's file goes only once the whole copy is there to take its place.
                if (MoveAcross(fromFd, name, toFd, name, true) == 0)
                    report.moved.push_back(relative);
                else
                    report.failed.push_back(relative);
            } else if (::unlinkat(toFd, name.c_str(), 0) == 0 &&
                       ::renameat2(fromFd, name.c_str(), toFd, name.c_str(), RENAME_NOREPLACE) ==
                           0) {
                report.moved.push_back(relative);
            } else {
                report.failed.push_back(relative);
            }
            break;
        case OverwritePolicy::RenameExtracted: {
            std::string why;
            std::string renamed = MoveUnderNumberedName(fromFd, toFd, name, why);
            if (renamed.empty()) {
                report.failed.push_back(relative);
                report.reasons[relative] = why;
            } else {
                report.moved.push_back(prefix + renamed);
            }
            break;
        }
        case OverwritePolicy::RenameExisting: {
            std::string why;
            int placed = -1;
            if (MoveExistingAside(toFd, name, why)) {
                placed = PlaceNoReplace(fromFd, name, toFd, name);
                if (placed != 0) why = ::strerrordesc_np(placed);
            }
            if (placed == 0) {
                report.moved.push_back(relative);
            } else {
                report.failed.push_back(relative);
                report.reasons[relative] = why;
            }
            break;
        }
        }
    }
}

} // namespace

bool EntryPathBelow(std::string_view name, std::string& relative) {
    relative.clear();
    relative.reserve(name.size());
    size_t start = 0;
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string_view::npos) end = name.size();
        const std::string_view part = name.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == "..") return false;
        if (!relative.empty()) relative += '/';
        relative += part;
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
    for (int attempt = 0; attempt < 16; ++attempt) {
        // Named after this run, as every item of the work folder is: where a stage lies there,
        // another instance knows it for this one's, kept while this one runs.
        std::string candidate =
            platform::TemporaryNameIn(output, std::string(kStagingMark) + platform::OwnRunName());
        // Written down before it exists, so no moment of its life goes unrecorded.
        record_ = platform::JournalEntry(kExtractionStagingRecord, {candidate + "/", output});
        const struct timespec madeSince = platform::FolderBirthClock();
        if (::mkdir(candidate.c_str(), 0700) == 0) {
            // Held from here on: what another user may put under its name is never reached.
            fd_ = platform::HoldOwnFolder(candidate);
            if (!fd_.valid()) {
                // Taken between its making and its hold: what lies under the name now is not
                // ours, so a new stage under a new name, never this one. The one made goes
                // from wherever in this folder it was moved to.
                platform::RemoveLostFolder(output, madeSince, std::string(kStagingMark));
                record_.Done();
                problem_ = "another user replaced the staging folder the moment it was made";
                continue;
            }
            output_ = output;
            name_ = candidate.substr(output.size());
            path_ = candidate + "/";
            // "/./": the path's last component is the folder itself, not the handle's link.
            heldPath_ = platform::HeldFolderPath(fd_.get()) + "/./";
            problem_.clear();
            return;
        }
        const int error = errno;
        record_.Done();
        problem_ = std::strerror(error);
        if (error != EEXIST) return;
    }
}

StagingFolder::~StagingFolder() {
    if (fd_.valid()) platform::RemoveHeldFolder(fd_.get(), output_, name_);
    record_.Done();
}

bool StagingFolder::Displaced() const {
    if (!fd_.valid()) return false;
    const ScopedFd output = OpenFolderNoFollow(output_);
    return output.valid() && !platform::NameLeadsTo(output.get(), name_, fd_.get());
}

std::string StagingFolder::DisplacedWords() const {
    if (!Displaced()) return "";
    return "Another user renamed this run's staging folder " + name_ + " in " + output_ +
           " while the run used it, or put something else under its name: the run wrote and "
           "read only the folder it made, and nothing anywhere else";
}

std::vector<std::string> RemoveEscapingItems(const std::string& stagingFolder,
                                             const std::string& outputFolder) {
    std::vector<std::string> removed;
    std::string top = stagingFolder;
    if (top.empty()) return removed;
    if (top.back() != '/') top += '/';
    ScopedFd topFd = OpenFolderNoFollow(top);
    if (!topFd.valid()) return removed;
    const ScopedFd outputFd = outputFolder.empty() ? ScopedFd() : OpenFolderNoFollow(outputFolder);
    StagedTree tree;
    Collect(topFd.get(), tree);
    ParentFolders parents(topFd.get());
    const auto remove = [&](const std::string& relative) {
        std::string leaf;
        const int parent = parents.Open(relative, leaf);
        if (parent >= 0 && ::unlinkat(parent, leaf.c_str(), 0) == 0) removed.push_back(relative);
    };
    // Every link is judged on the tree as the tool left it before any goes: a chain whose far end
    // leads out goes whole, whatever order its links come in.
    std::vector<std::string> leading;
    for (const auto& [relative, target] : tree.links)
        if (!LinkStaysInside(top, outputFd.valid() ? outputFd.get() : -1, relative, target))
            leading.push_back(relative);
    for (const std::string& relative : leading)
        remove(relative);
    for (const auto& [key, paths] : tree.linkedFiles) {
        if (tree.linkCounts[key] <= paths.size()) continue;
        for (const std::string& relative : paths)
            remove(relative);
    }
    return removed;
}

std::string SevenZipShownName(std::string name) {
    std::replace(name.begin(), name.end(), '\n', '_');
    return name;
}

namespace {

// The items below the folder whose paths hold a line break, by the form 7-Zip prints them in.
std::unordered_map<std::string, std::vector<std::string>> ItemsByShownName(int topFd) {
    std::vector<std::vector<std::string>> found(kMostTreeWalkers);
    WalkStagedTree(topFd, [&found](const WalkedItem& item) {
        if (item.relative.find('\n') != std::string::npos)
            found[item.worker].push_back(item.relative);
    });
    std::unordered_map<std::string, std::vector<std::string>> shown;
    for (const std::vector<std::string>& part : found)
        for (const std::string& relative : part)
            shown[SevenZipShownName(relative)].push_back(relative);
    return shown;
}

// Removes the failed entries that the tool named in the form it prints names in, each found on
// disk under its real name (a line break where the tool printed "_"): their listed names become
// the real ones.
void RemoveFailedEntriesByShownName(int topFd, const std::vector<size_t>& unfound,
                                    std::vector<std::string>& listed) {
    if (unfound.empty()) return;
    const auto shown = ItemsByShownName(topFd);
    if (shown.empty()) return;
    ParentFolders parents(topFd);
    std::string leaf;
    for (const size_t index : unfound) {
        const auto found = shown.find(listed[index]);
        if (found == shown.end()) continue;
        bool first = true;
        for (const std::string& relative : found->second) {
            const int parent = parents.Open(relative, leaf);
            struct stat info {};
            // A folder of that name keeps the entries below it that came out whole.
            if (parent < 0 || !LstatAt(parent, leaf, info) || S_ISDIR(info.st_mode)) continue;
            ::unlinkat(parent, leaf.c_str(), 0);
            if (first)
                listed[index] = relative;
            else
                listed.push_back(relative);
            first = false;
        }
    }
}

} // namespace

std::vector<std::string> RemoveFailedEntries(const std::string& folder,
                                             const std::vector<std::string>& names) {
    std::vector<std::string> listed;
    // Views into listed, whose strings stay in place: it never grows past what is reserved.
    listed.reserve(names.size());
    std::unordered_set<std::string_view> seen;
    seen.reserve(names.size());
    ScopedFd top = OpenFolderNoFollow(folder);
    std::optional<ParentFolders> parents;
    if (top.valid()) parents.emplace(top.get());
    // The names each folder holds, read once: most entries of a run that stopped early were
    // never written, and looking each of them up on its own costs far more.
    std::unordered_map<std::string, std::unordered_set<std::string>> held;
    const std::unordered_set<std::string>* inParent = nullptr;
    // Whether the parent folder may match names without regard to case.
    std::unordered_map<std::string, bool> folds;
    bool parentFolds = false;
    std::string parentPath;
    std::string relative, leaf;
    // The names not found on disk as they are given, where a tool may have printed them changed.
    std::vector<size_t> unfound;
    for (const std::string& name : names) {
        const bool inside = EntryPathBelow(name, relative);
        const std::string& shown = inside ? relative : name;
        if (seen.count(shown)) continue;
        listed.push_back(shown);
        seen.insert(listed.back());
        if (!inside || !parents) continue;
        const bool mayBeShown = relative.find('_') != std::string::npos;
        const int parent = parents->Open(relative, leaf);
        if (parent < 0) {
            if (mayBeShown) unfound.push_back(listed.size() - 1);
            continue;
        }
        const std::string_view parentOf =
            std::string_view(relative).substr(0, relative.size() - leaf.size());
        if (!inParent || parentOf != parentPath) {
            parentPath.assign(parentOf);
            auto found = held.find(parentPath);
            if (found == held.end()) {
                std::vector<std::string> inFolder = NamesIn(parent);
                found = held.emplace(parentPath, std::unordered_set<std::string>(inFolder.begin(),
                                                                                 inFolder.end()))
                            .first;
            }
            inParent = &found->second;
            const auto known = folds.find(parentPath);
            parentFolds =
                known != folds.end()
                    ? known->second
                    : folds.emplace(parentPath, platform::MayFoldCase(parent)).first->second;
        }
        struct stat info {};
        // A disk that folds case holds "a.txt" for a failed "A.txt": the system's own lookup of
        // the name as given finds it.
        const bool onDisk = inParent->count(leaf) != 0 || parentFolds;
        // A folder of that name keeps the entries below it that came out whole.
        if (onDisk && LstatAt(parent, leaf, info) && !S_ISDIR(info.st_mode))
            ::unlinkat(parent, leaf.c_str(), 0);
        else if (!onDisk && mayBeShown)
            unfound.push_back(listed.size() - 1);
    }
    if (top.valid()) RemoveFailedEntriesByShownName(top.get(), unfound, listed);
    return listed;
}

namespace {

struct StagedFile {
    std::string relative;
    uint64_t size = 0;
    timespec changed{};
    uint64_t unwritten = 0; // bytes of it never written: holes, zeros or a write that failed
};

// What a tool left in its folder: the regular files with their sizes, the bytes of each never
// written and the times they were last changed (written, or given their times back by the
// tool), and the path of every item.
struct StagedItems {
    std::vector<StagedFile> files; // by path
    std::unordered_set<std::string> present;
};

bool ChangedLater(const timespec& a, const timespec& b) {
    return a.tv_sec != b.tv_sec ? a.tv_sec > b.tv_sec : a.tv_nsec > b.tv_nsec;
}

StagedItems StagedItemsOf(int topFd) {
    struct Found {
        std::vector<StagedFile> files;
        std::vector<std::string> present;
    };
    std::vector<Found> found(kMostTreeWalkers);
    const bool showsHoles = platform::FileSystemShowsHoles(topFd);
    WalkStagedTree(topFd, [&found, showsHoles](const WalkedItem& item) {
        Found& mine = found[item.worker];
        mine.present.push_back(item.relative);
        if (S_ISREG(item.info.st_mode))
            mine.files.push_back(
                {item.relative, uint64_t(item.info.st_size), item.info.st_ctim,
                 platform::UnwrittenBytesAt(item.folderFd, item.name, item.info, showsHoles)});
    });
    StagedItems items;
    for (Found& part : found) {
        for (StagedFile& file : part.files)
            items.files.push_back(std::move(file));
        for (std::string& path : part.present)
            items.present.insert(std::move(path));
    }
    std::sort(items.files.begin(), items.files.end(),
              [](const StagedFile& a, const StagedFile& b) { return a.relative < b.relative; });
    return items;
}

// Whether path is one of the entries or lies below one; only the lengths the entries have are
// looked up, so a deep path costs no more than a few lookups.
class ChosenEntries {
public:
    explicit ChosenEntries(std::unordered_set<std::string> entries) : entries_(std::move(entries)) {
        for (const std::string& entry : entries_)
            lengths_.insert(entry.size());
    }
    bool empty() const { return entries_.empty(); }
    bool Holds(const std::string& path) const {
        for (size_t length : lengths_) {
            if (length > path.size()) break;
            if ((length == path.size() || path[length] == '/') &&
                entries_.count(path.substr(0, length)))
                return true;
        }
        return false;
    }

private:
    std::unordered_set<std::string> entries_;
    std::set<size_t> lengths_;
};

// The listed files the run was asked for that are not in the folder at all: the tool stopped
// before it reached them. Files left out already are not named twice; a flat run ("e") writes
// each under its leaf name. Nothing where the listing or what was asked is not known.
std::vector<std::string> NeverWrittenEntries(const std::unordered_set<std::string>& present,
                                             const ListedEntrySizes& listed,
                                             const AskedEntries& asked,
                                             const std::unordered_set<std::string>& leftOut) {
    std::vector<std::string> missing;
    if (!listed.known || !asked.known) return missing;
    std::unordered_set<std::string> choices;
    for (const std::string& name : asked.paths) {
        std::string relative;
        // A choice that climbs out or names nothing reaches what 7-Zip makes of it: unknown.
        if (!EntryPathBelow(name, relative)) return missing;
        choices.insert(std::move(relative));
    }
    const ChosenEntries chosen(std::move(choices));
    // What is on disk, or was left out, under a name 7-Zip lists with "_" for its line break.
    std::unordered_set<std::string> shown;
    for (const auto* names : {&present, &leftOut})
        for (const std::string& path : *names)
            if (path.find('\n') != std::string::npos) shown.insert(SevenZipShownName(path));
    // Listed paths are below the folder already; an entry listed twice is one file.
    std::unordered_set<std::string_view> seen;
    seen.reserve(listed.files.size());
    std::string leaf;
    for (const ListedFile& file : listed.files) {
        const std::string& relative = file.path;
        if (!seen.insert(relative).second) continue;
        if (!chosen.empty() && !chosen.Holds(relative)) continue;
        const size_t slash = relative.rfind('/');
        const bool flat = asked.flat && slash != std::string::npos;
        if (flat) leaf.assign(relative, slash + 1);
        const std::string& written = flat ? leaf : relative;
        if (leftOut.count(relative) || leftOut.count(written) || present.count(written) ||
            shown.count(relative) || shown.count(written))
            continue;
        missing.push_back(relative);
    }
    return missing;
}

// Removes the folders that were made only for entries left out: the empty ones above them, but
// for those the listing names as entries of their own.
void RemoveFoldersMadeFor(int topFd, const std::vector<std::string>& leftOut,
                          const ListedEntrySizes& listed) {
    // Every folder that holds an entry left out, at any depth.
    std::unordered_set<std::string> holding;
    std::string relative;
    for (const std::string& entry : leftOut) {
        if (!EntryPathBelow(entry, relative)) continue;
        // A folder already known has the folders above it known too.
        for (size_t slash = relative.rfind('/'); slash != std::string::npos;
             slash = relative.rfind('/', slash - 1)) {
            if (!holding.insert(relative.substr(0, slash)).second || slash == 0) break;
        }
    }
    if (holding.empty()) return;
    const auto holdsLeftOut = [&holding](const std::string& folder) {
        return holding.count(folder) > 0;
    };
    const auto listedFolder = [&listed](const std::string& folder) {
        return listed.folders.count(folder) > 0;
    };
    RemoveEmptyFoldersBelow(topFd, holdsLeftOut, listedFolder);
}

} // namespace

LeftOutEntries LeaveOutUnfinishedEntries(const std::string& folder, bool toolFailed,
                                         const std::vector<std::string>& named,
                                         const ListedEntrySizes& listed, const AskedEntries& asked,
                                         const std::vector<NoRoomSpell>& noRoom) {
    LeftOutEntries result;
    ScopedFd top = OpenFolderNoFollow(folder);
    StagedItems staged;
    if ((toolFailed || listed.known || listed.stopped) && top.valid())
        staged = StagedItemsOf(top.get());
    result.entries = RemoveFailedEntries(folder, named);
    if (!top.valid()) return result;
    // The entries the tool named, under their names on disk.
    std::unordered_set<std::string> namedPaths;
    for (const std::string& name : result.entries) {
        std::string relative;
        if (EntryPathBelow(name, relative)) namedPaths.insert(std::move(relative));
    }
    // Where a failed tool named none, the file it was writing when it stopped is the one it
    // changed last; the clock of file times is coarse, so every file changed at that last tick
    // counts. A run that ended well is judged by the listed sizes alone.
    const bool guessLast = toolFailed && named.empty();
    timespec last{};
    for (const StagedFile& file : staged.files)
        if (guessLast && !listed.inputs.count(file.relative) && ChangedLater(file.changed, last))
            last = file.changed;
    ParentFolders parents(top.get());
    // Whether the disk had no room while the file was written (its birth read only then).
    const auto writtenWithoutRoom = [&](const StagedFile& file) {
        if (noRoom.empty()) return false;
        std::string leaf;
        const int parent = parents.Open(file.relative, leaf);
        const std::optional<timespec> born =
            parent < 0 ? std::nullopt : platform::BirthTimeAt(parent, leaf);
        return MetNoRoom(noRoom, born, file.changed);
    };
    for (const StagedFile& file : staged.files) {
        if (namedPaths.count(file.relative) || listed.inputs.count(file.relative)) continue;
        uint64_t size = 0;
        // 7-Zip lists a name that holds a line break with "_" in its place.
        const bool sized =
            listed.known && (listed.SizeOf(file.relative, size) ||
                             (file.relative.find('\n') != std::string::npos &&
                              listed.SizeOf(SevenZipShownName(file.relative), size)));
        // zpaq seeks past the runs of zeros it stores, and says nothing when a write fails (it
        // writes a file's blocks from several threads at their offsets): a hole is a failed
        // write only where the disk had no room while its file was written.
        const bool missesBytes = file.unwritten > 0 || (sized && size > file.size);
        const bool withoutRoom = missesBytes && writtenWithoutRoom(file);
        const bool holed = file.unwritten > 0 && withoutRoom;
        // What the stopped listing did not reach may be cut short as well as whole.
        const bool unchecked = listed.stopped && !sized;
        const bool cut =
            holed || unchecked ||
            (sized ? size != file.size : guessLast && !ChangedLater(last, file.changed));
        if (!cut) continue;
        if (withoutRoom) result.reasons.push_back(file.relative + ": " + ::strerrordesc_np(ENOSPC));
        std::string leaf;
        const int parent = parents.Open(file.relative, leaf);
        if (parent < 0 || ::unlinkat(parent, leaf.c_str(), 0) != 0) continue;
        result.entries.push_back(file.relative);
        result.notWhole = result.notWhole || sized || holed;
        if (unchecked && !holed)
            result.reasons.push_back(file.relative + ": not checked, its listing was stopped");
    }
    // A stopped listing may also not have reached entries the run never wrote: the check is not
    // whole, and the run cannot end as one that delivered everything.
    result.notChecked = listed.stopped;
    if (listed.stopped)
        result.reasons.push_back("The check of the extracted entries was stopped: what it did not "
                                 "reach is not extracted");
    // A file cut short by a run that ended well means the tool stopped there too.
    if (toolFailed || result.notWhole) {
        const std::unordered_set<std::string> already(result.entries.begin(), result.entries.end());
        for (std::string& relative : NeverWrittenEntries(staged.present, listed, asked, already))
            result.entries.push_back(std::move(relative));
    }
    RemoveFoldersMadeFor(top.get(), result.entries, listed);
    return result;
}

std::vector<std::string> AskedEntriesAbsent(const std::string& folder, const AskedEntries& asked) {
    std::vector<std::string> absent;
    if (!asked.known || !asked.byName) return absent;
    const ScopedFd top = OpenFolderNoFollow(folder);
    if (!top.valid()) return absent;
    std::string relative;
    for (const std::string& name : asked.paths) {
        // A name that climbs out or names nothing reaches what the tool makes of it: unknown.
        if (!EntryPathBelow(name, relative)) continue;
        if (asked.flat) relative.erase(0, relative.rfind('/') + 1);
        // Opened component by component, never through a link the tool wrote.
        ScopedFd current(::dup(top.get()));
        size_t start = 0;
        bool present = current.valid();
        for (size_t slash = relative.find('/'); present && slash != std::string::npos;
             start = slash + 1, slash = relative.find('/', start)) {
            current = ScopedFd(::openat(
                current.get(), relative.substr(start, slash - start).c_str(), kStagedFolderFlags));
            present = current.valid();
        }
        struct stat info {};
        present = present && ::fstatat(current.get(), relative.substr(start).c_str(), &info,
                                       AT_SYMLINK_NOFOLLOW) == 0;
        if (!present) absent.push_back(name);
    }
    return absent;
}

MoveReport MoveStagedItems(const std::string& from, const std::string& to, OverwritePolicy policy,
                           const OverwriteQuestion& ask, const MoveChoices& choices) {
    MoveReport report;
    ScopedFd fromFd = OpenFolderNoFollow(from);
    ScopedFd toFd = OpenFolderNoFollow(to);
    if (!fromFd.valid() || !toFd.valid()) {
        report.failed.push_back("");
        return report;
    }
    MoveItems(fromFd.get(), toFd.get(), "", policy, ask, choices, report);
    return report;
}

} // namespace extract
