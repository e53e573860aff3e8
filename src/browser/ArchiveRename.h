#pragma once

#include "util/ToolResolver.h"

#include <cstdint>
#include <string>
#include <unordered_set>

namespace listing {
class ArchivePathList;
}

// The command lines that rename (or move) an entry inside an archive without extracting it: the
// archiver's delete of an entry of the new name first when it is to be replaced, then its rename.
// 7z serves everything the browser lists with it; rar serves RAR archives when it is set up.
namespace browser {

struct ArchiveRenameInputs {
    std::string archive; // the open archive
    ToolLocations tools;
    // rar: the archive ends with ".rar", rar is installed and the custom format is set to use it.
    bool rarPath = false;
    std::string rarProgram;             // the custom executable of the archive page
    int rarLastModTime = 0;             // 1 " -tk", 2 " -tl"
    bool archiveTimeFromNewest = false; // " -stl"
    bool keepAccessTime = false;        // " -ssp" unless the syntax is an old one
    std::string syntaxTag = "last";     // "21", "17" and "16" know no -ssp
    bool editNonCanonical = false;      // an archive without extension is named with a "."
    // The password window: the effective secret (a keyfile's digest in front), "" for none.
    std::string secret;
    bool encryptNames = false; // the window's "encrypt file names"
    std::string archiveFormat; // the archive page's format word ("7z" adds -mhe=on)
    unsigned char desktopKind = 0;
};

struct ArchiveRenamePlan {
    std::string deleteCmd; // empty when no entry is deleted first
    std::string renameCmd;
    // The secret 7z reads on its standard input (the runner ends it with LF); rar keeps the
    // secret on its line.
    std::string stdinText;
    bool consolePassword = false; // the secret holds a double quote: rar asks in its console
};

// Builds the commands for renaming oldName to newName (entry paths inside the archive); replace:
// an entry newName is deleted first (not for a case-only rename through rar, which would match
// the entry itself).
void BuildArchiveRename(const ArchiveRenameInputs& in, const std::string& oldName,
                        const std::string& newName, bool replace, ArchiveRenamePlan& plan);

// Every entry path of an archive's listing (no trailing "/") and every folder its paths imply.
std::unordered_set<std::string> ArchiveEntryNames(const listing::ArchivePathList& entries);
// A folder of the archive: some entry lies below path.
bool IsArchiveFolder(const listing::ArchivePathList& entries, const std::string& path);

// True when a rename of this archive goes to rar (see ArchiveRenameInputs::rarPath).
bool UsesRarForRename(const std::string& archive, bool rarInstalled, bool autoRarCustom);

} // namespace browser
