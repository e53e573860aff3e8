#include "extract/AbsoluteRestore.h"

#include "platform/FileTransfer.h"
#include "util/FolderDeletion.h"

#include <set>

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

} // namespace

AbsoluteRestore RestoreAbsoluteEntries(const std::string& toolFolder,
                                       const std::vector<std::string>& names,
                                       OverwritePolicy policy, const OverwriteQuestion& ask) {
    std::set<std::string> absoluteTops, relativeTops;
    for (const std::string& name : names) {
        const std::string top = TopOf(name);
        if (top.empty()) continue;
        (name[0] == '/' ? absoluteTops : relativeTops).insert(top);
    }
    AbsoluteRestore result;
    MoveChoices choices;
    choices.throughFolderLinks = true;
    for (const std::string& top : absoluteTops) {
        // zpaq wrote both to one folder: which file was stored which way is not known there.
        if (relativeTops.count(top))
            result.keptInOutput.push_back("/" + top);
        else
            choices.only.push_back(top);
    }
    if (choices.only.empty()) return result;
    OverwriteQuestion askAbsolute;
    if (ask) askAbsolute = [ask](const std::string& relative) { return ask("/" + relative); };
    result.moved = MoveStagedItems(toolFolder, "/", policy, askAbsolute, choices);
    AsAbsolute(result.moved.moved);
    AsAbsolute(result.moved.skipped);
    AsAbsolute(result.moved.failed);
    for (const std::string& top : choices.only)
        if (DeleteFolderTree(toolFolder + top) != 0) platform::RemoveItem(toolFolder + top);
    return result;
}

} // namespace extract
