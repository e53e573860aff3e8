#pragma once

#include <string>
#include <utility>
#include <vector>

// Entries deleted or renamed inside a TAR by copying it member by member: every member keeps its
// place (a hard link stays after the file it links to, as tar needs to extract it) and every
// member the change does not touch keeps its bytes. Names are matched as they are stored, "./"
// included, without the trailing "/" of a folder.
namespace create {

struct TarEntryChange {
    // Entries removed, each with all that lies below it.
    std::vector<std::string> removed;
    // Entries renamed (from, to), each with all that lies below it; a hard link to a renamed
    // entry follows it. Taken after the removals.
    std::vector<std::pair<std::string, std::string>> renamed;
};

// Writes TAR from with change made into the new file to. Empty when done; else why not, in
// words for the user (a damaged TAR, a name to remove or rename that no member holds, a read or
// write that failed): to is then to be dropped.
std::string RewriteTarEntries(const std::string& from, const std::string& to,
                              const TarEntryChange& change);

} // namespace create
