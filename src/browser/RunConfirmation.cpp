/*
 * Decides whether opening a file needs a question first. The setting is turned into a lowercase
 * extension list, the scope says whether the check applies to the current backend, and the check
 * then compares one name against that list.
 */
#include "browser/RunConfirmation.h"

#include "util/ArchiveTypes.h"
#include "util/PathTextHelpers.h"

namespace browser {

std::vector<std::string> RunConfirmationExtensions(const std::string& setting) {
    std::vector<std::string> extensions =
        ParseExtensionList(setting, kMaxRunConfirmationExtensions);
    for (std::string& extension : extensions)
        extension = AsciiLowerCase(extension);
    return extensions;
}

bool RunConfirmationApplies(int32_t scope, const std::string& backendKey) {
    const bool fromBrowser = backendKey == "FILEBROWSER";
    return (scope == 0 && !fromBrowser) || (scope == 1 && fromBrowser) || scope == 2;
}

RunCheck CheckRunByExtension(const std::string& fileName, std::string ext,
                             const std::vector<std::string>& extensions) {
    if (fileName.empty()) return RunCheck::Refuse;
    // An empty list turns the check off, names ending in a dot included.
    if (extensions.empty()) return RunCheck::GoOn;
    if (ext.empty()) {
        // The name's own extension, its case and any trailing dot or blank kept.
        const std::string name = NameAfterDelimiter(fileName);
        const size_t dot = name.rfind('.');
        if (dot != std::string::npos) ext = name.substr(dot);
    }
    // Only ext is folded here, so the list must already be lowercase, as RunConfirmationExtensions
    // returns it.
    ext = AsciiLowerCase(ext);
    for (const std::string& entry : extensions)
        if (ext == entry) return RunCheck::Ask;
    if (ext == ".") return RunCheck::Refuse;
    // "x.exe " yields ".exe ", which equals the entry plus a blank; "x.exe." yields just "." and
    // was refused above.
    for (const std::string& entry : extensions)
        if (ext == entry + "." || ext == entry + " ") return RunCheck::Refuse;
    return RunCheck::GoOn;
}

} // namespace browser
