/*
 * Reads a folder tree through open descriptors, either visiting what it holds or removing the
 * empty folders in it. The visiting walk keeps a stack of waiting folders: reading one reports its
 * items and puts its subfolders on the stack, first on the calling thread and then, once two wait
 * together, on a few threads sharing the stack under one lock. The removal is a separate
 * single-threaded descent with a stack of frames and one open folder at a time. Both list a folder
 * through NamesIn and look at items without following links.
 */
#include "extract/StagedTreeWalk.h"

#include "platform/HeldFolder.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <dirent.h>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>
#include <unistd.h>
#include <utility>

namespace extract {

using platform::ScopedFd;

namespace {

// Folders kept open for the folders below them that wait to be read. Past this many (a wide
// tree that is deep as well), a folder is opened from the top instead: slower, never failing
// for want of descriptors.
constexpr int kMostKeptFolders = 64;

using KeptFolder = std::shared_ptr<const ScopedFd>;

struct WaitingFolder {
    KeptFolder parent;    // the open folder that holds it, when one is kept
    std::string relative; // "" for the top
};

class TreeWalk {
public:
    TreeWalk(int topFd, const std::function<void(const WalkedItem&)>& visit)
        : topFd_(topFd), visit_(visit) {}

    void Run() {
        // The top waits with an empty relative path and no parent, which Open answers with a
        // duplicate of topFd_.
        std::vector<WaitingFolder> pending{{nullptr, ""}};
        // One folder after another (a chain, or a folder of files) costs no thread.
        while (pending.size() == 1) {
            const WaitingFolder folder = std::move(pending.back());
            pending.pop_back();
            Read(0, folder, pending);
        }
        // The loop also ends with nothing waiting, when the tree was a plain chain; then no thread
        // is started.
        if (pending.empty()) return;
        std::mutex lock;
        std::condition_variable changed;
        int reading = 0;
        // Shares pending and reading with the other workers, both touched only under the lock. The
        // lock is let go during Read, so folders are read and visited side by side.
        const auto work = [&](unsigned worker) {
            std::vector<WaitingFolder> found;
            std::unique_lock guard(lock);
            for (;;) {
                // An empty stack alone is no end: a folder still being read may add more. Only
                // with reading at 0 as well is the tree done.
                changed.wait(guard, [&] { return !pending.empty() || reading == 0; });
                if (pending.empty()) break;
                WaitingFolder folder = std::move(pending.back());
                pending.pop_back();
                ++reading;
                guard.unlock();
                found.clear();
                Read(worker, folder, found);
                // The parent is let go before the lock is taken: its last user closes it.
                folder = {};
                guard.lock();
                // What was found is added and reading lowered under one hold of the lock, so no
                // worker can see an empty stack and a count of 0 while subfolders are still to be
                // added.
                for (WaitingFolder& next : found)
                    pending.push_back(std::move(next));
                --reading;
                changed.notify_all();
            }
        };
        // The calling thread is worker 0, so one less is started: 8 cores give min(3, 7) = 3
        // helpers, 2 cores give 1. An unknown core count (0) is taken as 1 and gives none; the
        // caller then does all the work.
        const unsigned helpers =
            std::min(kMostTreeWalkers - 1, std::max(1u, std::thread::hardware_concurrency()) - 1);
        std::vector<std::thread> threads;
        for (unsigned i = 0; i < helpers; ++i)
            threads.emplace_back(work, i + 1);
        work(0);
        for (std::thread& thread : threads)
            thread.join();
    }

private:
    ScopedFd Open(const WaitingFolder& folder) const {
        if (folder.relative.empty()) return ScopedFd(::dup(topFd_));
        if (!folder.parent) return OpenFolderBelow(topFd_, folder.relative);
        return ScopedFd(::openat(folder.parent->get(), NameAfterDelimiter(folder.relative).c_str(),
                                 kStagedFolderFlags));
    }

    // Keeps an open folder for the folders below it, while the budget allows.
    KeptFolder Keep(ScopedFd folder) {
        // The slot is taken before the count is judged, so two workers cannot both get the last
        // one. A refused folder gives its slot back and is closed on return; its subfolders then
        // carry no parent.
        if (kept_.fetch_add(1) >= kMostKeptFolders) {
            kept_.fetch_sub(1);
            return nullptr;
        }
        // The deleter writes to this counter, so no kept folder may outlive the TreeWalk; they
        // live in Run's own lists, which end first.
        std::atomic<int>* kept = &kept_;
        return KeptFolder(new ScopedFd(std::move(folder)), [kept](const ScopedFd* held) {
            delete held;
            kept->fetch_sub(1);
        });
    }

    void Read(unsigned worker, const WaitingFolder& waiting, std::vector<WaitingFolder>& found) {
        ScopedFd folder = Open(waiting);
        // A folder that cannot be opened, such as one replaced by a link since it was seen, is
        // passed over with all it holds; the walk goes on.
        if (!folder.valid()) return;
        const std::string prefix = waiting.relative.empty() ? "" : waiting.relative + "/";
        std::vector<std::string> subfolders;
        for (const std::string& name : NamesIn(folder.get())) {
            struct stat info {};
            if (::fstatat(folder.get(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
            std::string relative = prefix + name;
            // The item refers to name, relative and info of this turn of the loop, so visit must
            // copy what it wants to keep. The call comes before relative is moved away below.
            visit_({worker, folder.get(), name, relative, info});
            if (S_ISDIR(info.st_mode)) subfolders.push_back(std::move(relative));
        }
        // A folder without subfolders closes here and takes no slot of the budget.
        if (subfolders.empty()) return;
        const KeptFolder kept = Keep(std::move(folder));
        for (std::string& relative : subfolders)
            found.push_back({kept, std::move(relative)});
    }

    int topFd_;
    const std::function<void(const WalkedItem&)>& visit_;
    std::atomic<int> kept_{0};
};

// One level of the removal's descent. Device and inode identify the folder, so that the way back
// up through ".." can be checked.
struct FolderFrame {
    std::string relative;
    dev_t device = 0;
    ino_t inode = 0;
    std::vector<std::string> subfolders; // the ones to enter
    size_t next = 0;
};

// Fills the frame of an open folder, whose relative must already be set. False only when the
// folder's own identity cannot be read; an item that cannot be examined is left out.
bool ReadFrame(int folderFd, FolderFrame& frame,
               const std::function<bool(const std::string&)>& enter) {
    struct stat own {};
    if (::fstat(folderFd, &own) != 0) return false;
    frame.device = own.st_dev;
    frame.inode = own.st_ino;
    const std::string prefix = frame.relative.empty() ? "" : frame.relative + "/";
    for (const std::string& name : NamesIn(folderFd)) {
        struct stat info {};
        if (::fstatat(folderFd, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISDIR(info.st_mode))
            continue;
        // enter is asked with the path below the top, but the bare name is stored, as the folder
        // is opened from its parent.
        if (enter(prefix + name)) frame.subfolders.push_back(name);
    }
    return true;
}

} // namespace

// Empty and "." components are skipped, so "a//b/./c" opens a, b and c, and an empty path gives a
// duplicate of baseFd. The first component that fails to open ends the loop with an invalid
// result.
ScopedFd OpenFolderBelow(int baseFd, const std::string& relative) {
    ScopedFd current(::dup(baseFd));
    size_t start = 0;
    while (current.valid() && start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        const std::string part = relative.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        current = ScopedFd(::openat(current.get(), part.c_str(), kStagedFolderFlags));
    }
    return current;
}

ScopedFd OpenFolderNoFollow(const std::string& path) {
    // A folder the run holds is reached through its handle, the rest below it never by a link.
    std::string rest;
    if (const int held = platform::HeldFolderOf(path, rest); held >= 0)
        return OpenFolderBelow(held, rest);
    const ScopedFd root(::open("/", kStagedFolderFlags));
    // The leading "/" of path makes an empty first component, which is skipped, so the full path
    // can be walked from the root as it is.
    return root.valid() ? OpenFolderBelow(root.get(), path) : ScopedFd();
}

std::vector<std::string> NamesIn(int folderFd) {
    std::vector<std::string> names;
    // closedir closes the descriptor it was given, so a duplicate is handed over. A duplicate
    // shares its read position with folderFd, hence the rewind: without it a second listing of the
    // same folder would start where the last one stopped.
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

void WalkStagedTree(int topFd, const std::function<void(const WalkedItem&)>& visit) {
    TreeWalk(topFd, visit).Run();
}

int ParentFolders::Open(const std::string& relative, std::string& leaf) {
    const size_t slash = relative.rfind('/');
    const std::string_view whole(relative);
    leaf.assign(slash == std::string::npos ? whole : whole.substr(slash + 1));
    const std::string_view parent = slash == std::string::npos ? "" : whole.substr(0, slash);
    // For "a/b/c.txt" the parent is "a/b", and "a/b/d.txt" after it reuses the same descriptor.
    // opened_ tells a first call for an item at the top from an already opened empty path. A
    // failed open is remembered too, so siblings get -1 without another try. The descriptor stays
    // this object's and is closed when another parent is opened.
    if (!opened_ || parent != path_) {
        path_.assign(parent);
        fd_ = OpenFolderBelow(topFd_, path_);
        opened_ = true;
    }
    return fd_.get();
}

void RemoveEmptyFoldersBelow(int topFd, const std::function<bool(const std::string&)>& enter,
                             const std::function<bool(const std::string&)>& keep) {
    ScopedFd current(::dup(topFd));
    std::vector<FolderFrame> stack(1);
    if (!current.valid() || !ReadFrame(current.get(), stack.back(), enter)) return;
    // At each turn current is the open folder of the frame on top of the stack; every step below
    // changes both together or neither.
    while (!stack.empty()) {
        FolderFrame& frame = stack.back();
        if (frame.next < frame.subfolders.size()) {
            // next moves on before the folder is tried, so one that cannot be opened or read is
            // passed over, not tried again.
            const std::string& name = frame.subfolders[frame.next++];
            ScopedFd child(::openat(current.get(), name.c_str(), kStagedFolderFlags));
            if (!child.valid()) continue;
            FolderFrame below;
            below.relative = frame.relative.empty() ? name : frame.relative + "/" + name;
            if (!ReadFrame(child.get(), below, enter)) continue;
            // The push may move the frames in memory, so frame and name are not used after it.
            current = std::move(child);
            stack.push_back(std::move(below));
            continue;
        }
        // The top has no frame above it and is never removed itself.
        if (stack.size() == 1) return;
        const FolderFrame done = std::move(stack.back());
        stack.pop_back();
        ScopedFd parent(::openat(current.get(), "..", kStagedFolderFlags));
        struct stat info {};
        if (!parent.valid() || ::fstat(parent.get(), &info) != 0 ||
            info.st_dev != stack.back().device || info.st_ino != stack.back().inode)
            return;
        // Back in the parent, the finished folder can be removed by name. With "a/b" and nothing
        // else, b goes first, which leaves a empty when its own turn comes.
        current = std::move(parent);
        // A folder that still holds something stays (the system refuses to remove it).
        if (!keep(done.relative))
            ::unlinkat(current.get(), NameAfterDelimiter(done.relative).c_str(), AT_REMOVEDIR);
    }
}

} // namespace extract
