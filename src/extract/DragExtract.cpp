/*
 * Settles how a backend extracts dragged items and carries the result to the folder they leave
 * from. DragExtractCallFor picks the builder's words, SharedEntryFolder finds the folder part the
 * items have in common, MoveDraggedItems moves what lies below such a folder, and DeliveredItems
 * lists what a folder then holds.
 */
#include "extract/DragExtract.h"

#include "extract/ExtractJob.h"
#include "listing/BackendChoice.h"
#include "platform/FolderListing.h"
#include "platform/PathParts.h"
#include "util/FolderScan.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>

namespace extract {

// The braces fill supported, singleItemOnly, mode and scope in that order; an unknown key leaves
// supported false.
DragExtractCall DragExtractCallFor(const std::string& key) {
    if (key == "UN7Z" || key == "UNARC") return {true, false, "draganddrop", "selected"};
    if (key == "RFJ" || key == "UNKIV") return {true, true, "", ""};
    if (key == "UNLPAQ" || key == "UNPAQ" || key == "UNQUAD") return {true, true, "ext", ""};
    // zpaq's drag form writes the items chosen without a folder named after the archive.
    if (key == "UNZPAQ") return {true, false, "draganddrop", "selected"};
    if (key == "UNACE" || listing::IsStreamToolKey(key)) return {true, true, "ext", "single"};
    return {};
}

std::string SharedEntryFolder(const std::vector<std::string>& paths) {
    if (paths.empty()) return "";
    std::string shared = platform::PathBeforeDelimiter(paths.front());
    for (const std::string& path : paths) {
        const std::string folder = platform::PathBeforeDelimiter(path);
        size_t same = 0;
        while (same < shared.size() && same < folder.size() && shared[same] == folder[same])
            ++same;
        // Cut back to whole folder names.
        shared = shared.substr(0, same);
        // "a/bc/x" and "a/bd/y" agree on "a/b", which is cut back to "a/".
        const size_t slash = shared.rfind('/');
        shared.resize(slash == std::string::npos ? 0 : slash + 1);
    }
    // Leading slashes go, so "/a/" becomes "a/", and a path of slashes alone counts as no shared
    // folder.
    const size_t named = shared.find_first_not_of('/');
    return named == std::string::npos ? "" : shared.substr(named);
}

int MoveDraggedItems(const std::string& virtualFolder, const std::string& entryFolder,
                     const std::string& sourceFolder) {
    std::string relative;
    if (!NormalizeTwoStepSubPath(entryFolder, relative)) return -1;
    std::string from = virtualFolder;
    if (from.empty() || from.back() != '/') from += '/';
    // Every component must be a real folder: a link in the way could lead anywhere. A tool that
    // wrote the items without their folders leaves the folder out: then everything moves.
    size_t start = 0;
    while (start < relative.size()) {
        const size_t slash = relative.find('/', start);
        struct stat info {};
        // For "a/b/" the steps are "a" and "a/b". Each is tested without its closing slash,
        // because lstat would follow a link whose name ends in "/". The walk relies on relative
        // ending in "/".
        const std::string step = from + relative.substr(0, slash);
        if (::lstat(step.c_str(), &info) != 0) {
            // Only a missing folder means that the tool left the folders out; any other error
            // refuses the move.
            if (errno != ENOENT) return -1;
            relative.clear();
            break;
        }
        if (!S_ISDIR(info.st_mode)) return -1;
        start = slash + 1;
    }
    from += relative;
    std::string to = sourceFolder;
    if (to.empty()) return -1;
    if (to.back() != '/') to += '/';
    return MoveFolderItems(from, to, relative.empty() ? 0 : 1) < 0 ? -1 : 0;
}

std::vector<std::string> DeliveredItems(const std::string& folder) {
    std::vector<std::string> paths;
    std::string base = folder;
    if (base.empty()) return paths;
    if (base.back() != '/') base += '/';
    const auto items = platform::ListFolder(base);
    // A folder that cannot be listed gives the same empty result as one without items.
    if (!items) return paths;
    for (const platform::ItemInfo& item : *items)
        if (item.kind != platform::ItemKind::Link) paths.push_back(base + item.name);
    std::sort(paths.begin(), paths.end());
    return paths;
}

} // namespace extract
