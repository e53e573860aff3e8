#include "create/ArchiveUpdate.h"

#include "util/EditableTypes.h"
#include "util/ProcessLaunch.h"

#include <unordered_set>

namespace create {

std::string UpdateFormatOf(const std::string& archive, int forceType,
                           const std::string& selfExtractingText, const std::string& customText) {
    const std::string extension = editable::UpperExtension(archive);
    if (extension == ".7Z") return "7Z";
    if (extension == ".EXE") return selfExtractingText + " 7Z";
    if (extension == ".RAR") return customText + "/RAR";
    if (extension == ".TAR") return "TAR";
    if (extension == ".ZIP" || extension == ".ZIPX") return "ZIP";
    if (extension == ".WIM") return "WIM";
    if (extension == ".ARC") return "ARC";
    if (extension == ".ZPAQ") return "*PAQ";
    return forceType == 1 ? "7Z" : forceType == 2 ? "TAR" : forceType == 3 ? "WIM" : "ZIP";
}

bool TakesStaging(const std::string& archive, bool forceEdit) {
    const std::string extension = editable::UpperExtension(archive);
    for (const char* staged : {".7Z", ".TAR", ".ZIP", ".WIM", ".RAR"})
        if (extension == staged) return true;
    return forceEdit;
}

std::string MakeStagingName() {
    return MakeRandomToken().substr(0, 6) + ".qtmpdir";
}

bool SameNameInFolder(const std::vector<std::string>& entries, const std::string& folder,
                      const std::vector<std::string>& names) {
    std::unordered_set<std::string> wanted;
    for (const std::string& name : names)
        wanted.insert(folder + name);
    for (const std::string& entry : entries)
        if (wanted.count(entry) != 0) return true;
    return false;
}

std::vector<std::string> RootEntriesNamed(const std::vector<std::string>& entries,
                                          const std::vector<std::string>& names) {
    const std::unordered_set<std::string> wanted(names.begin(), names.end());
    std::vector<std::string> found;
    for (const std::string& entry : entries)
        if (wanted.count(entry) != 0) found.push_back(entry);
    return found;
}

} // namespace create
