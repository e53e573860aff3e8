#pragma once

#include <string>

namespace platform {

// Removes the folder at path with everything below it, depth first, and then the folder itself.
// It never leaves the tree: a symbolic link inside is removed as a link (its target stays as it
// is), and a mount point (another file system, or a bind mount of a folder from anywhere) is
// not entered, so its removal fails.
// Each folder is given owner read, write and search permission before it is emptied, so
// read-only folders and files go too. The first item that cannot be removed ends the work; what
// was removed before stays removed. True when path itself is gone. A path that is not a real
// folder (missing, a file, a link to a folder) is left alone and gives false.
bool RemoveFolderTree(const std::string& path);

// Empties the open folder as RemoveFolderTree does, the folder itself kept. True when it is empty.
bool RemoveFolderContents(int folderFd);

} // namespace platform
