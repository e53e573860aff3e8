#pragma once

#include "extract/ExtractJob.h"
#include "extract/ExtractRequest.h"
#include "util/ToolResolver.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What a tool that did not end well leaves out: it may stop in the middle of an entry (a full
// disk, a kill) without naming it, so what it wrote is checked against the archive's own
// listing before anything is brought in.
namespace extract {

// What an archive's own listing says its entries are: the size of each file and which paths are
// folders.
struct ListedEntrySizes {
    bool known = false; // false: the listing could not be read, nothing is known
    std::unordered_map<std::string, uint64_t> fileSizes; // entry path (as below the folder)
    std::unordered_set<std::string> folders;
    std::vector<std::string> files; // every file, sized or not, in the listing's order
    // Leaf names of files and the size listed under each; ambiguous leaves are left out, so a
    // flat extraction ("e") finds its files by their names.
    std::unordered_map<std::string, uint64_t> leafSizes;
    std::unordered_set<std::string> ambiguousLeaves;
    // Staged files that are the run's input (the TAR of a TAR stage), never its output.
    std::unordered_set<std::string> inputs;

    // The listed size of a staged file at relative; false when the listing names no such file.
    bool SizeOf(const std::string& relative, uint64_t& size) const;
};

// Reads 7z's technical listing ("l -slt"): the records after its last "----------" line (an
// archive comment above it may hold lines of that shape), "Path", "Size", and "Folder = +" or a
// "D" attribute for folders. A record without a size gives none.
class SevenZipSizeReader {
public:
    void Line(std::string_view line);
    ListedEntrySizes Finish();

private:
    void EndRecord();

    ListedEntrySizes sizes_;
    bool inRecords_ = false;
    std::string path_;
    std::string size_;
    bool folder_ = false;
};

ListedEntrySizes SevenZipListedSizes(std::string_view output);

// Runs 7z's technical listing of an archive (the password, when given, on standard input) and
// reads it; unknown when the tool cannot start or lists nothing.
ListedEntrySizes ListSevenZipEntrySizes(const ToolLocations& tools, const std::string& archive,
                                        const std::string& password);

// Leaves out of the folder a tool wrote into every entry that did not come out whole: the entries
// the tool names and, when the tool did not end well, each file whose size is not the one the
// listing gives, and, when the tool named none, the files it changed last (the one it was writing
// when it stopped) if the listing gives no size for them. Folders that this leaves empty go too,
// unless the listing names them as entries. Returns the entries left out, each once, followed by
// the listed files the run was asked for that it never wrote at all (where both are known).
std::vector<std::string> LeaveOutUnfinishedEntries(const std::string& folder, bool toolFailed,
                                                   const std::vector<std::string>& named,
                                                   const ListedEntrySizes& listed,
                                                   const AskedEntries& asked);

// Leaves out what a finished run did not write whole, given its exit code and the entries it
// named as failed; returns the entries left out. Made once per run, it checks once: a later
// call returns the same entries.
using LeaveOutCheck =
    std::function<std::vector<std::string>(int exitCode, const std::vector<std::string>& named)>;

// The check of a built command that writes into a staging folder: the folder it wrote into,
// and, when it did not end well, the listing of the archive (7z's own extraction) or of the TAR
// it unpacks (the TAR stage, whose TAR is its input, not an entry). A run stopped by the user,
// or one that writes outside a staging folder, is not checked: its named entries come back.
LeaveOutCheck MakeLeaveOutCheck(const ExtractResult& run, const std::string& archive,
                                const ToolLocations& tools);

// RunBuiltCommand, then the check of the run: its failed entries are every entry left out.
ToolRun RunBuiltCommandLeavingOut(const ExtractResult& built, const std::string& archive,
                                  const ToolLocations& tools,
                                  const std::function<void(int)>& waitEvents);

} // namespace extract
