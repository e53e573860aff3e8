#pragma once

#include "platform/FileSystem.h"

#include <fcntl.h>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <vector>

// Walks of a staged tree whose cost does not grow with its depth: each folder is opened from the
// open folder that holds it, never by a path from the top, and never through a link. A chain of
// n nested folders costs n opens, not n * n / 2.
namespace extract {

inline constexpr int kStagedFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Opens a folder below baseFd one component at a time, never through a link.
platform::ScopedFd OpenFolderBelow(int baseFd, const std::string& relative);

// Opens a folder by its full path one component at a time, never through a link.
platform::ScopedFd OpenFolderNoFollow(const std::string& path);

// The names in an open folder ("." and ".." left out). The folder stays open.
std::vector<std::string> NamesIn(int folderFd);

// The most workers a walk runs side by side.
inline constexpr unsigned kMostTreeWalkers = 4;

// One item of the tree as the walk meets it.
struct WalkedItem {
    unsigned worker; // which of the walk's workers met it, below kMostTreeWalkers
    int folderFd;    // the open folder that holds it
    const std::string& name;
    const std::string& relative; // below the top, components joined by "/"
    const struct stat& info;     // of the item itself, never of a link's target
};

// Visits every item below the top: folders too, each before what it holds. Once two folders
// wait, a few workers read folders side by side; visit is then called from each of them at once,
// and keeps what it finds apart per worker.
void WalkStagedTree(int topFd, const std::function<void(const WalkedItem&)>& visit);

// Opens the folders that hold items one after another, keeping the last one open while the next
// items lie in it too (a listing keeps a folder's entries together).
class ParentFolders {
public:
    explicit ParentFolders(int topFd) : topFd_(topFd) {}
    // The open folder that holds the item at relative, reached through real folders only (-1
    // when there is none), and the item's own name.
    int Open(const std::string& relative, std::string& leaf);

private:
    int topFd_;
    bool opened_ = false;
    std::string path_;
    platform::ScopedFd fd_;
};

// Removes the empty folders below the top, deepest first, entering only the folders enter()
// picks and removing those of them keep() does not keep. Each folder is entered from its parent
// and left through "..", checked to be the very folder it came from; a folder that changed
// meanwhile ends the work.
void RemoveEmptyFoldersBelow(int topFd, const std::function<bool(const std::string&)>& enter,
                             const std::function<bool(const std::string&)>& keep);

} // namespace extract
