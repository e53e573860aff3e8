#pragma once

#include <ctime>
#include <string>

// The freedesktop trash: items go to files/ of a trash folder with a matching
// info/NAME.trashinfo, so any desktop's trash can list and restore them.
namespace platform {

enum class TrashStatus {
    Moved,       // the item now lies in the trash
    NotFound,    // nothing at that path
    NoTrash,     // no usable trash folder for the item's file system
    MoveFailed,  // the trash exists but the item could not be moved there
    InvalidPath, // empty path, "/", or a name that cannot be trashed ("." or "..")
};

struct TrashResult {
    TrashStatus status = TrashStatus::MoveFailed;
    std::string trashedPath; // files/NAME in the trash, when moved
    std::string infoPath;    // info/NAME.trashinfo, when moved
    int error = 0;           // errno of the failing step
};

// Where an item goes: the trash folder (with trailing separator; files/ and info/ below it) and the
// top folder that the info file's Path is relative to (empty for the home trash: absolute Path).
struct TrashLocation {
    std::string folder;
    std::string topFolder;
};

// Moves the item at path (a link is moved as the link) into the trash of its file system: the
// home trash ($XDG_DATA_HOME/Trash, else ~/.local/share/Trash) when it lies on the same file
// system, else $topdir/.Trash/$uid (when $topdir/.Trash is a sticky folder, not a link) or
// $topdir/.Trash-$uid. A name taken in the trash gets a number ("name.2", "name.3", ...). The item
// is only ever renamed: when that is impossible it stays where it is; it is never copied or
// deleted in place of trashing.
TrashResult MoveToTrash(const std::string& path);

// The same into a given trash location (created 0700 when missing).
TrashResult MoveToTrashAt(const std::string& path, const TrashLocation& location);

// The home trash folder with a trailing separator (not created).
std::string HomeTrashFolder();

// The trash location for an item on the file system mounted at topFolder, created when needed;
// empty folder when none is usable (a link, another owner, a folder that cannot be made).
TrashLocation TopFolderTrash(const std::string& topFolder);

// Path as the info file writes it: every byte except letters, digits, "-._~/" as %XX.
std::string PercentEncodeTrashPath(const std::string& path);

// The content of an info file for the item's path at the deletion time (local time).
std::string TrashInfoText(const std::string& encodedPath, std::time_t deletionTime);

} // namespace platform
