#pragma once

#include <string>
#include <vector>

// Items leaving the window by drag and drop: the marker that tells a drop on the program itself
// where the items came from, and the private drag folders that archive items are extracted into
// before they leave (other programs take only real files).
namespace browser {

// The marker present while items of this program are dragged; one path for writer and readers.
std::string DragMarkerPath(const std::string& workFolder);

// The drag folder ".qdtmp" + token + "/" inside the work folder, made fresh with its "virtual/"
// and "source/" sub-folders (owner access only). Empty when the work folder is not a real folder
// or the name is taken (by anything, a link included).
std::string MakeDragFolder(const std::string& workFolder, const std::string& token);
// True for a path that names a drag folder directly inside workFolder.
bool IsDragFolderPath(const std::string& workFolder, const std::string& path);
// Removes a drag folder made above, never following links; nothing for any other path.
bool RemoveDragFolder(const std::string& workFolder, const std::string& dragFolder);

// The files to hand over for the extracted entries: virtual folder + entry path, for each entry
// whose path is relative, holds no "." or ".." component, and names an item reached without
// passing a link. Entries that do not meet that are left out.
std::vector<std::string> DraggedItemPaths(const std::string& virtualFolder,
                                          const std::vector<std::string>& entryPaths);

} // namespace browser
