#pragma once

#include <functional>
#include <string>
#include <sys/stat.h>

// A walk through a folder tree by open folder handles: no link is followed, no other mount (file
// system or bind mount) is entered, and a folder swapped for a link meanwhile is not entered.
namespace kiv {

struct TreeWalkHandlers {
    // Every item that is not a folder (files, links, pipes...), with its folder's handle.
    std::function<void(int folderFd, const std::string& name, const struct stat& info,
                       const std::string& path)>
        item;
    // After a folder's contents were walked (entered is false when it could not be, or when
    // it is a mount point); the folder is named in its parent's handle.
    std::function<void(int parentFd, const std::string& name, const std::string& path,
                       bool entered)>
        folderDone;
    // A folder that cannot be listed or entered, with the errno.
    std::function<void(const std::string& path, int error)> failed;
    // For a walk that removes: folders get owner read, write and search permission before they
    // are listed, so read-only folders can be emptied.
    bool makeWritable = false;
};

// Walks the contents of folder (a real folder, not a link to one), depth first; false when the
// folder itself cannot be opened. Folders are reported after their contents.
bool WalkTree(const std::string& folder, const TreeWalkHandlers& handlers);

} // namespace kiv
