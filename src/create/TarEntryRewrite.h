#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

// Entries deleted, renamed or added inside a TAR by copying it member by member: every member keeps
// its place (a hard link stays after the file it links to, as tar needs to extract it) and every
// member the change does not touch keeps its bytes. Names are matched as they are stored, "./"
// included, without the trailing "/" of a folder. A member added under a name the TAR holds
// takes that member's place; the others follow the last member, as GNU tar appends them.
namespace create {

// A file, folder or symbolic link on disk stored as one member named name (a folder alone,
// without what it holds).
struct TarAddition {
    std::string source;
    std::string name;
    bool folder = false; // a folder the TAR holds already keeps its member as it is
};

// The members a file or folder tree on disk gives under name: the folder first, then what it
// holds, in name order. Empty when source cannot be looked at.
std::vector<TarAddition> TarAdditionsOf(const std::string& source, const std::string& name);

struct TarEntryChange {
    // Entries removed, each with all that lies below it.
    std::vector<std::string> removed;
    // Entries renamed (from, to), each with all that lies below it; a hard link to a renamed
    // entry follows it. Taken after the removals.
    std::vector<std::pair<std::string, std::string>> renamed;
    // Members written from files on disk, after the removals and renames.
    std::vector<TarAddition> added;
};

// Whether renames (from, to) touch distinct entries: no entry renamed, replaced or reached twice,
// none inside another one renamed. Such renames come out of one pass as out of one after another.
bool RenamesTouchDistinctEntries(const std::vector<std::pair<std::string, std::string>>& renames);

// Writes TAR from with change made into the new file to. Empty when done; else why not, in
// words for the user (a damaged TAR, a name to remove or rename that no member holds, a read or
// write that failed): to is then to be dropped.
std::string RewriteTarEntries(const std::string& from, const std::string& to,
                              const TarEntryChange& change);

// Takes the bytes of a TAR as they are written, in order; false once it can take no more.
using TarBytesSink = std::function<bool(const char* data, size_t size)>;
// The same, with the new TAR handed to sink as it is written (never a file of its own). The
// bytes given are the whole TAR only when the answer is empty.
// consumed, where given, is told how far from has been read (its bytes before that offset are
// never read again).
std::string RewriteTarEntriesInto(const std::string& from, const TarBytesSink& sink,
                                  const TarEntryChange& change,
                                  const std::function<void(uint64_t)>& consumed = {});

} // namespace create
