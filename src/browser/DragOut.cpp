/*
 * Manages the private folders used for dragging items out and picks which extracted items may be
 * handed over. MakeDragFolder creates a folder with a fixed prefix, and RemoveDragFolder deletes a
 * path only if IsDragFolderPath recognises that naming, so the two must agree on the prefix.
 * DraggedItemPaths checks entries against the disk, so extraction has to be finished before it is
 * called.
 */
#include "browser/DragOut.h"

#include "util/FolderDeletion.h"

#include <algorithm>
#include <sys/stat.h>

namespace browser {

namespace {

constexpr const char* kDragFolderPrefix = ".qdtmp";

bool IsRealFolder(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::string WithSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

} // namespace

std::string DragMarkerPath(const std::string& workFolder) {
    return WithSlash(workFolder) + ".qdd";
}

std::string MakeDragFolder(const std::string& workFolder, const std::string& token) {
    const std::string work = WithSlash(workFolder);
    if (work.empty() || work.front() != '/' || !IsRealFolder(work)) return {};
    if (token.empty() || token.find('/') != std::string::npos || token.find("..") == 0) return {};
    const std::string folder = work + kDragFolderPrefix + token + "/";
    // mkdir refuses a name that exists in any form, so a planted link is never used.
    if (::mkdir(folder.c_str(), 0700) != 0) return {};
    // If either sub-folder fails, the new folder is deleted again and the caller gets an empty
    // string instead of a partial folder.
    if (::mkdir((folder + "virtual").c_str(), 0700) != 0 ||
        ::mkdir((folder + "source").c_str(), 0700) != 0) {
        DeleteFolderTree(folder);
        return {};
    }
    return folder;
}

bool IsDragFolderPath(const std::string& workFolder, const std::string& path) {
    const std::string work = WithSlash(workFolder);
    const std::string folder = WithSlash(path);
    if (work.size() < 2 || folder.compare(0, work.size(), work) != 0) return false;
    // The final 1 drops the closing slash. When path is the work folder itself the length wraps to
    // the maximum, substr yields an empty name and the size test rejects it.
    const std::string name = folder.substr(work.size(), folder.size() - work.size() - 1);
    // Both 6s are the length of kDragFolderPrefix and must change with it; the bare prefix without
    // a token is refused.
    return name.size() > 6 && name.compare(0, 6, kDragFolderPrefix) == 0 &&
           name.find('/') == std::string::npos && name.find("..") == std::string::npos;
}

bool RemoveDragFolder(const std::string& workFolder, const std::string& dragFolder) {
    if (!IsDragFolderPath(workFolder, dragFolder)) return false;
    std::string folder = WithSlash(dragFolder);
    // With a closing slash the system would resolve a link of this name to its target; without it
    // the name itself is meant.
    folder.pop_back();
    return DeleteFolderTree(folder) == 0;
}

std::vector<std::string> DraggedItemPaths(const std::string& virtualFolder,
                                          const std::vector<std::string>& entryPaths) {
    std::vector<std::string> paths;
    const std::string base = WithSlash(virtualFolder);
    for (std::string entry : entryPaths) {
        while (!entry.empty() && entry.back() == '/')
            entry.pop_back();
        if (entry.empty() || entry.front() == '/') continue;
        bool sound = true;
        std::string walked = base;
        size_t start = 0;
        // For "a/b.txt" the first pass checks "a" and the second "a/b.txt". After the last part
        // start is one past the size, which ends the loop.
        while (sound && start <= entry.size()) {
            const size_t slash = std::min(entry.find('/', start), entry.size());
            const std::string part = entry.substr(start, slash - start);
            // An empty part comes from a doubled slash, as in "a//b", and rejects the entry too.
            if (part.empty() || part == "." || part == "..") {
                sound = false;
                break;
            }
            walked += part;
            struct stat info {};
            if (::lstat(walked.c_str(), &info) != 0) sound = false;
            // Inner components must be real folders; the item itself may be anything but a link.
            else if (slash < entry.size() ? !S_ISDIR(info.st_mode) : S_ISLNK(info.st_mode))
                sound = false;
            // Added only after lstat, which has to see the bare name to report a link as a link.
            walked += '/';
            start = slash + 1;
        }
        if (sound) paths.push_back(base + entry);
    }
    return paths;
}

} // namespace browser
