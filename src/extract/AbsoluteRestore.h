#pragma once

#include "extract/ExtractStaging.h"

#include <string>
#include <vector>

// zpaq's "Restore to absolute paths". zpaq writes every entry below its target folder inside the
// staging folder ("/home/u/a" as "home/u/a"), where the staging checks judge it like any other;
// the entries the archive stores with absolute names then go from there back to those paths,
// through the one mover and the overwrite policy. The other entries stay for the output folder.
namespace extract {

struct AbsoluteRestore {
    MoveReport moved; // every name an absolute path ("/home/u/a")
    // Top folders that names stored both ways share ("/x/a" and "x/b"): left in the output.
    std::vector<std::string> keptInOutput;
    // Links of those trees that could lead elsewhere than the tree restored with them: left out.
    std::vector<std::string> removedLinks;
};

// The folders outside the output folder that the restore of names (as zpaq lists them, folders
// ending with "/") writes into: for each top folder that only absolute names lead to, the
// deepest folder that holds all of them ("/home/u/src" for "/home/u/src/a" and
// "/home/u/src/sub/b"). Empty when it writes nothing outside.
std::vector<std::string> AbsoluteFoldersWritten(const std::vector<std::string>& names);

// Moves the top items of toolFolder that only absolute names of the listing (names, as zpaq
// lists them) lead to, from there to "/" + their path; what was not moved is removed, so that
// nothing the archive stores as absolute lands in the output folder instead. Links the system
// has in those paths (/bin on a merged /usr) are walked as zpaq itself would.
AbsoluteRestore RestoreAbsoluteEntries(const std::string& toolFolder,
                                       const std::vector<std::string>& names,
                                       OverwritePolicy policy, const OverwriteQuestion& ask);

} // namespace extract
