#pragma once

#include <string>
#include <vector>

// The desktop's file manager, asked over the session bus (org.freedesktop.FileManager1).
// Each call is false when no session bus or no file manager answers within a short time.
namespace platform {

// Opens the folders that hold the items, with the items selected.
bool FileManagerShowItems(const std::vector<std::string>& paths);
// Opens the folders themselves.
bool FileManagerShowFolders(const std::vector<std::string>& paths);
// Shows the file manager's properties window for the items.
bool FileManagerShowItemProperties(const std::vector<std::string>& paths);

} // namespace platform
