/*
 * Deletes from an extracted folder whatever the chosen entries do not cover. The chosen names are
 * first turned into relative paths, then the tree is walked from the top, each item being kept,
 * entered or removed by comparing its relative path with them.
 */
#include "extract/ChosenEntries.h"

#include "extract/ExtractStaging.h"
#include "platform/FolderTreeRemoval.h"

#include <algorithm>
#include <filesystem>

namespace extract {

namespace {

namespace fs = std::filesystem;

// The "/" test keeps "ab/c" from counting as inside "a".
bool Within(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

// With "a/b" chosen, "a" is entered, "a/b" stays with all below it, and "a/c" is removed and
// reported.
void Prune(const std::string& folder, const std::string& relativeFolder,
           const std::vector<std::string>& chosen, std::vector<std::string>& removed) {
    std::error_code error;
    std::vector<std::string> names;
    // The names are gathered before anything is deleted, so removals cannot disturb the iteration.
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string relative = relativeFolder.empty() ? name : relativeFolder + "/" + name;
        const std::string path = folder + "/" + name;
        const bool kept = std::any_of(chosen.begin(), chosen.end(), [&](const std::string& c) {
            return relative == c || Within(relative, c);
        });
        if (kept) continue;
        // symlink_status does not follow links, so a link to a folder is no real folder: it is
        // never entered, and fs::remove takes the link alone.
        const bool realFolder = fs::symlink_status(path, error).type() == fs::file_type::directory;
        const bool onTheWay = std::any_of(chosen.begin(), chosen.end(), [&](const std::string& c) {
            return Within(c, relative);
        });
        if (realFolder && onTheWay) {
            Prune(path, relative, chosen, removed);
            continue;
        }
        const bool gone = realFolder ? platform::RemoveFolderTree(path) : fs::remove(path, error);
        if (gone) removed.push_back(relative);
    }
}

} // namespace

std::vector<std::string> KeepOnlyChosenEntries(const std::string& folder,
                                               const std::vector<std::string>& chosen) {
    std::vector<std::string> below;
    for (const std::string& name : chosen) {
        std::string relative;
        // A name refused here protects nothing; when none is left, the whole content goes.
        if (EntryPathBelow(name, relative)) below.push_back(std::move(relative));
    }
    std::vector<std::string> removed;
    std::string top = folder;
    while (top.size() > 1 && top.back() == '/')
        top.pop_back();
    Prune(top, "", below, removed);
    return removed;
}

} // namespace extract
