#include "extract/AbsoluteRestore.h"

#include "platform/FileTransfer.h"
#include "util/FolderDeletion.h"

#include <map>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace extract {

namespace {

// The first component of an entry name; "" for a name that has none or climbs out.
std::string TopOf(const std::string& name) {
    std::string relative;
    if (!EntryPathBelow(name, relative)) return "";
    return relative.substr(0, relative.find('/'));
}

void AsAbsolute(std::vector<std::string>& names) {
    for (std::string& name : names)
        name = "/" + name;
}

struct Tops {
    std::set<std::string> restored; // only absolute names lead there
    std::set<std::string> kept;     // names stored both ways share it
};

Tops TopsOf(const std::vector<std::string>& names) {
    std::set<std::string> absoluteTops, relativeTops;
    for (const std::string& name : names) {
        const std::string top = TopOf(name);
        if (top.empty()) continue;
        (name[0] == '/' ? absoluteTops : relativeTops).insert(top);
    }
    Tops tops;
    // zpaq wrote both to one folder: which file was stored which way is not known there.
    for (const std::string& top : absoluteTops)
        (relativeTops.count(top) ? tops.kept : tops.restored).insert(top);
    return tops;
}

// The folder a name lies in, or the folder it names, as a path below the root.
std::string FolderOf(const std::string& name) {
    std::string relative;
    if (!EntryPathBelow(name, relative)) return "";
    if (name.back() == '/') return relative;
    const size_t slash = relative.rfind('/');
    return slash == std::string::npos ? "" : relative.substr(0, slash);
}

} // namespace

std::vector<std::string> AbsoluteFoldersWritten(const std::vector<std::string>& names) {
    const Tops tops = TopsOf(names);
    std::map<std::string, std::string> deepest; // by top folder
    for (const std::string& name : names) {
        if (name.empty() || name[0] != '/') continue;
        const std::string top = TopOf(name);
        if (!tops.restored.count(top)) continue;
        const std::string folder = FolderOf(name);
        auto found = deepest.find(top);
        if (found == deepest.end()) {
            deepest.emplace(top, folder);
            continue;
        }
        // The folder both lie in, component by component.
        std::string& common = found->second;
        size_t same = 0;
        for (size_t i = 0;; ++i) {
            const bool commonEnds = i == common.size(), folderEnds = i == folder.size();
            if (commonEnds || folderEnds) {
                if ((commonEnds || common[i] == '/') && (folderEnds || folder[i] == '/')) same = i;
                break;
            }
            if (common[i] != folder[i]) break;
            if (common[i] == '/') same = i;
        }
        common.resize(same);
    }
    std::vector<std::string> folders;
    for (const auto& [top, folder] : deepest)
        folders.push_back("/" + (folder.empty() ? top : folder));
    return folders;
}

AbsoluteRestore RestoreAbsoluteEntries(const std::string& toolFolder,
                                       const std::vector<std::string>& names,
                                       OverwritePolicy policy, const OverwriteQuestion& ask) {
    const Tops tops = TopsOf(names);
    AbsoluteRestore result;
    MoveChoices choices;
    choices.throughFolderLinks = true;
    choices.shownAbove = "/";
    for (const std::string& top : tops.kept)
        result.keptInOutput.push_back("/" + top);
    choices.only.assign(tops.restored.begin(), tops.restored.end());
    if (choices.only.empty()) return result;
    // Each tree is judged on its own: nothing of the output folder lies beside it where it lands.
    for (const std::string& top : choices.only) {
        struct stat info {};
        if (::lstat((toolFolder + top).c_str(), &info) != 0) continue;
        if (S_ISLNK(info.st_mode)) {
            if (::unlink((toolFolder + top).c_str()) == 0) result.removedLinks.push_back("/" + top);
            continue;
        }
        if (!S_ISDIR(info.st_mode)) continue;
        for (const std::string& link : RemoveEscapingItems(toolFolder + top + "/"))
            result.removedLinks.push_back("/" + top + "/" + link);
    }
    OverwriteQuestion askAbsolute;
    if (ask) askAbsolute = [ask](const std::string& relative) { return ask("/" + relative); };
    result.moved = MoveStagedItems(toolFolder, "/", policy, askAbsolute, choices);
    AsAbsolute(result.moved.moved);
    AsAbsolute(result.moved.skipped);
    AsAbsolute(result.moved.failed);
    std::map<std::string, std::string> reasons;
    for (auto& [item, reason] : result.moved.reasons)
        reasons.emplace("/" + item, std::move(reason));
    result.moved.reasons = std::move(reasons);
    for (const std::string& top : choices.only)
        if (DeleteFolderTree(toolFolder + top) != 0) platform::RemoveItem(toolFolder + top);
    return result;
}

} // namespace extract
