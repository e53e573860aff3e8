#pragma once

#include "util/FolderScan.h"
#include "util/MessageDialog.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {
class ChildProcess;
}

// Opening items with the user's applications and showing them in the desktop's file manager.

// What the opening routines need from the program.
struct ShellOpenContext {
    std::string opener = "xdg-open"; // the opener setting
    int metacharacterMode = 0;       // copy of the safety setting
    std::string refusedText;         // text 684, for a path the safety check refuses
};

// The result of a started opener; values below 33 are failures the caller reports.
inline constexpr int kShellOpenStarted = 42;
inline constexpr int kShellOpenNotStarted = 2;

// Hands path (made absolute; a web address as it is) to the opener, then to "gio open" when the
// opener cannot be started; never waits. -1 for the empty path and for a path the safety check
// refuses (shown as a warning); kShellOpenStarted when an opener started; kShellOpenNotStarted when
// none did.
int ShellOpen(const std::string& path, const ShellOpenContext& context, MessageDialogs& dialogs);
// ShellOpen that hands the started opener to the caller (only with kShellOpenStarted), so that
// its end can be watched: an opener that ends with a failure found no application for the path.
int ShellOpenWatched(const std::string& path, const ShellOpenContext& context,
                     MessageDialogs& dialogs, std::unique_ptr<platform::ChildProcess>& started);

// Shows a folder (or a file selected in its folder) in the desktop's file manager. The path goes
// over the session bus as one address, or to the opener as one argument when no file manager
// answers; it never becomes part of a command line. False when nothing could be started.
bool ExplorePath(const std::string& path, const std::string& opener);
// ExplorePath with the program's opener, for a path the safety check lets through.
void ExploreSelect(const std::string& path, const ShellOpenContext& context);

// Labels of the properties message.
struct PropertiesLabels {
    std::string name = "Name";
    std::string path = "Path";
    std::string type = "Type";
    std::string size = "Size";
    std::string fileCount = "Files";
    std::string folderCount = "Folders";
    std::string modified = "Modified";
    std::string created = "Created";
    std::string accessed = "Accessed";
    std::string attributes = "Attributes";
    std::string fileSystem = "File system";
    std::string file = "File";
    std::string folder = "Folder";
    std::string link = "Link";
    std::string other = "Other";
    std::string hostName = "Host name";
    std::string system = "System";
    std::string kernel = "Kernel";
};

// The properties of the items as text: per item its name, full path, kind, size, for a folder
// the files and folders below it with their total size (links not followed; a mount point's
// content is not counted), the times, permissions and owner, and the file system holding it;
// items apart by a blank line. Hidden items count as scan says.
std::string DescribeItemProperties(const std::vector<std::string>& paths,
                                   const PropertiesLabels& labels,
                                   const FolderScanSettings& scan = {});

// The computer itself: host name, system name and kernel.
std::string DescribeComputerProperties(const PropertiesLabels& labels);

// The file manager's properties window for the items; without one, an info message with
// DescribeItemProperties. Nothing for an empty list.
void ShowShellProperties(const std::vector<std::string>& paths, const PropertiesLabels& labels,
                         MessageDialogs& dialogs, const FolderScanSettings& scan = {});
