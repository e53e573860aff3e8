#pragma once

#include <string>

// Removal of the program's work, preview and staging folders.

// Deletes the folder and everything below it, depth first, clearing the permissions that would
// block it. It never leaves the tree: a link inside is removed as a link and its target kept; a
// mount point inside is not entered (its removal fails). The first item that cannot be deleted
// ends the deletion. 0 when the folder is gone; -1 otherwise (also for the empty text, a missing
// folder, and a path that is a file or a link).
int DeleteFolderTree(const std::string& path);

// DeleteFolderTree, and once more after a random pause of 0 to 99 ms when it failed (another
// program may hold a file for a moment). -1 when the folder still exists afterwards.
int DeleteWithRetry(const std::string& path);
