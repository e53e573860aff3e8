#pragma once

#include "platform/FileSystem.h"

#include <ctime>
#include <string>

// A folder this program holds open, reached through its handle whatever becomes of its name. A
// run's private folder inside a folder that other users may write (a group folder without the
// sticky bit) can be renamed by any of them and a link put in its place; a path through the
// handle still leads to the folder the run made, for the program and for the tools it starts.
namespace platform {

// The folder at path, made this moment by this program, opened to be held: never through a
// link, and only a folder of this user's (what another user put there in its place is refused).
ScopedFd HoldOwnFolder(const std::string& path);

// "/proc/<pid>/fd/<fd>": the system resolves it through the open handle. The tools this program
// starts reach it too, running as the same user while it runs.
std::string HeldFolderPath(int fd);

// The handle of a path that begins with a HeldFolderPath of this program's, and what follows it
// ("" for the folder itself, else the rest without its leading separator and "." components in
// front); -1 for other paths.
int HeldFolderOf(const std::string& path, std::string& rest);

// Where the held folder lies now, as the system names it (its renamed path, when another user
// renamed it); "" when that cannot be read.
std::string HeldFolderPlace(int fd);

// Whether the item name of the open folder parentFd is the held folder fd (not renamed, not
// replaced by another item).
bool NameLeadsTo(int parentFd, const std::string& name, int fd);

// Removes the held folder: what it holds through the handle, then the folder itself under the
// name it has in parent now (its own, or one another user renamed it to). True when it is gone.
bool RemoveHeldFolder(int fd, const std::string& parent, const std::string& name);

// The moment before this program makes a folder to hold, in the clock the file system stamps
// births with, for RemoveLostFolder.
struct timespec FolderBirthClock();

// Removes the folder this program made in parent at or after since and lost to another user's
// rename before it could hold it: an empty folder of this user's, born since then, under a name
// other than the ones beginning with liveMark (those are held stages of runs). Nothing where the
// file system keeps no birth times. True when one was removed.
bool RemoveLostFolder(const std::string& parent, const struct timespec& since,
                      const std::string& liveMark);

} // namespace platform
