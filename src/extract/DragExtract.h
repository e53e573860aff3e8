#pragma once

#include <string>
#include <vector>

// Archive items dragged out of the browser: how each backend's builder is asked to extract them,
// and how the extracted items move from the drag folder's "virtual/" into its "source/", whose
// content is what leaves the window.
namespace extract {

struct DragExtractCall {
    bool supported = false;
    // The tool takes the whole archive or one stream: a listing of two or more items cannot be
    // dragged (text 1112).
    bool singleItemOnly = false;
    std::string mode;  // the builder's mode word
    std::string scope; // the builder's scope word
};
DragExtractCall DragExtractCallFor(const std::string& backendKey);

// The folder the dragged entries arrive without: the deepest folder, as the archive names it, that
// holds every one of paths (the entries' paths in the archive), without leading "/" (the tools
// write a rooted name inside their output folder). Empty when they share none.
std::string SharedEntryFolder(const std::vector<std::string>& paths);

// Moves the content of virtualFolder + entryFolder (the folder part of a dragged entry, as the
// archive names it) into sourceFolder. The entry folder is taken apart by components; absolute
// forms and ".." are refused, and so is a folder reached through a link. 0 moved, -1 refused or
// a move failed (nothing is ever replaced).
int MoveDraggedItems(const std::string& virtualFolder, const std::string& entryFolder,
                     const std::string& sourceFolder);

// The items directly inside folder (full paths, sorted by name); links are left out.
std::vector<std::string> DeliveredItems(const std::string& folder);

} // namespace extract
