#pragma once

#include "extract/ExtractJob.h"
#include "extract/ExtractRequest.h"
#include "extract/NoRoomWatch.h"
#include "util/ToolResolver.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// What a tool that did not end well leaves out: it may stop in the middle of an entry (a full
// disk, a kill) without naming it, so what it wrote is checked against the archive's own
// listing before anything is brought in.
namespace extract {

// A file an archive's listing names: its path as below the folder it is written into, and its
// size where the listing gives one.
struct ListedFile {
    std::string path;
    bool sized = false;
    uint64_t size = 0;
    // The CRC-32 and the modification time ("2024-05-01 10:20:30[.fraction]", local time) where
    // the listing gives them (7-Zip's; empty otherwise): what tells the entry's own content from
    // a file of the same name and size.
    std::string crc;
    std::string modified;
};

// Finds a listing's sized files by path and by leaf name. Built on the first lookup: most checks
// of a long listing look nothing up. Its keys point into the listing's own paths (which stay in
// place when their vector moves), so a copy starts empty and builds its own.
class ListedFileIndex {
public:
    ListedFileIndex() = default;
    ListedFileIndex(const ListedFileIndex&) {}
    ListedFileIndex& operator=(const ListedFileIndex&);
    ListedFileIndex(ListedFileIndex&&) noexcept = default;
    ListedFileIndex& operator=(ListedFileIndex&&) noexcept = default;

    bool SizeOf(const std::vector<ListedFile>& files, std::string_view path, uint64_t& size);

private:
    void Build(const std::vector<ListedFile>& files);
    void BuildLeaves(const std::vector<ListedFile>& files);

    size_t builtFor_ = 0; // how many files the maps hold; none until the first lookup
    bool leavesBuilt_ = false;
    std::unordered_map<std::string_view, uint64_t> byPath_;
    // Leaf names of files and the size listed under each; a leaf that two files share has no
    // size, so a flat extraction ("e") finds its files by their names where they are unique.
    std::unordered_map<std::string_view, std::optional<uint64_t>> byLeaf_;
};

// What an archive's own listing says its entries are: the size of each file and which paths are
// folders.
struct ListedEntrySizes {
    bool known = false;            // false: the listing could not be read, nothing is known
    std::vector<ListedFile> files; // every file, sized or not, in the listing's order
    std::unordered_set<std::string> folders; // paths as below the folder
    // Staged files that are the run's input (the TAR of a TAR stage), never its output.
    std::unordered_set<std::string> inputs;
    // The user's Stop ended the listing part way: the files it gives no size for were not
    // checked (known tells whether any of it was read).
    bool stopped = false;

    // The listed size of a staged file at relative (the last one listed there); false when the
    // listing gives no size for such a file.
    bool SizeOf(const std::string& relative, uint64_t& size) const {
        return index_.SizeOf(files, relative, size);
    }

private:
    mutable ListedFileIndex index_;
};

// Reads 7z's technical listing ("l -slt"): the records after its last "----------" line (an
// archive comment above it may hold lines of that shape), "Path", "Size", and "Folder = +" or a
// "D" attribute for folders. A record without a size gives none; a hard link ("Hard Link = X",
// listed with size 0) has the size of the file X.
class SevenZipSizeReader {
public:
    void Line(std::string_view line);
    ListedEntrySizes Finish();
    // The records read whole before a stop; the one it cut is not among them.
    ListedEntrySizes FinishStopped();

private:
    void EndRecord();

    ListedEntrySizes sizes_;
    bool inRecords_ = false;
    std::string path_;
    std::string size_;
    std::string hardLink_;
    std::string crc_;
    std::string modified_;
    bool folder_ = false;
    // The files listed as hard links (their index) and the files they link to.
    std::vector<std::pair<size_t, std::string>> hardLinks_;
};

ListedEntrySizes SevenZipListedSizes(std::string_view output);

// How a listing that can take long runs: its tool starts through onWindow (on the window's
// thread, where a start may ask the user a question); stop, when given and set, ends the tool's
// process group, and what was read by then comes back, marked stopped.
struct ListingControl {
    const std::atomic<bool>* stop = nullptr;
    OnWindow onWindow;
};

// Runs 7z's technical listing of an archive (the password, when given, on standard input) and
// reads it; unknown when the tool cannot start or lists nothing.
ListedEntrySizes ListSevenZipEntrySizes(const ToolLocations& tools, const std::string& archive,
                                        const std::string& password,
                                        const ListingControl& control = {});

// Reads a started listing tool's output and errors to its end; a stop ends its process group.
// The tool's exit code (kExitStoppedByUser once stopped, with what it wrote by then read), -1
// when it was not started.
int ReadListingToEnd(platform::ChildProcess& child, const std::atomic<bool>& stop,
                     std::string& output, std::string& errors);

// Reads cabextract's listing ("-l"): "SIZE | DATE TIME | NAME" rows below each
// "-----------+..." line; unknown when there is none.
ListedEntrySizes CabinetListedSizes(std::string_view output);

// Reads zpaq's listing ("l"): files with their sizes, folders (names ending in "/"); the
// records of deletions and, in a listing of every version, the version lines are no entries.
ListedEntrySizes ZpaqListedSizes(const std::string& output, bool allVersions);

// Whether an entry of a zpaq listing (of the last version or of every version) is a file its run
// writes: no folder, no record of a deletion, no line that opens a version.
bool ZpaqWritesFile(const ListedEntry& entry);

// What the check of a tool's folder left out.
struct LeftOutEntries {
    // Each once: the entries the tool named, the files cut short, then the files never written.
    std::vector<std::string> entries;
    // A staged file was not whole: not the size the listing gives, or holding a hole where a
    // write could have failed.
    bool notWhole = false;
    // The listing that gives the sizes was stopped: what it did not reach was not checked.
    bool notChecked = false;
    // "ENTRY: No space left on device" for each file cut short or holding a hole, without a word
    // from its tool, that was written while the disk had no room (zpaq says nothing when a
    // write fails).
    std::vector<std::string> reasons;
};

// Leaves out of the folder a tool wrote into every entry that did not come out whole: the entries
// the tool names, each file whose size is not the one the listing gives (whatever the tool's exit
// code), and, when the tool did not end well and named none, the files it changed last (the one it
// was writing when it stopped) if the listing gives no size for them. A hole alone proves nothing
// (zpaq seeks past the runs of zeros it stores, a compressing file system keeps zeros as holes),
// whatever the tool's exit code: a file holding one is left out only where a write of it could
// have failed, when it was written during one of the spells without room (noRoom, see
// NoRoomWatch); a write the tool says failed names its file. When the tool did not end well, or
// cut a file short, the listed files the run was asked for that it never wrote at all are named
// after them (where both are known). A listing the user stopped vouches for none of the files it
// did not size: each goes, with the reason "ENTRY: not checked, its listing was stopped", and a
// last reason says the check was stopped. Folders that hold nothing but entries left out go too,
// unless the listing names them as entries.
LeftOutEntries LeaveOutUnfinishedEntries(const std::string& folder, bool toolFailed,
                                         const std::vector<std::string>& named,
                                         const ListedEntrySizes& listed, const AskedEntries& asked,
                                         const std::vector<NoRoomSpell>& noRoom = {});

// The entries a run gave its tool by name (asked) of which nothing at all is in the folder it
// wrote into, each as asked: a tool that matches no entry to a name ends well without a word
// (7-Zip lists a line break of a name as "_", and that name matches nothing). None where the tool
// was given no names, or what was asked is not known.
std::vector<std::string> AskedEntriesAbsent(const std::string& folder, const AskedEntries& asked);

// Why an entry asked for by name was not written by the tool of toolLabel: 7-Zip lists a line
// break of a name as "_", and such a name, handed back to it, matches no entry.
std::string AbsentEntryReason(const std::string& toolLabel, const std::string& name);

// The exit code of a run that ended with 0 and yet wrote a file that is not whole (zpaq on a full
// disk), or one whose check was stopped: 7-Zip's "fatal error".
inline constexpr int kExitCutEntries = 2;

// Leaves out what a finished run did not write whole, given its exit code and the entries it
// named as failed; returns what it left out, and turns an exit code of 0 into kExitCutEntries
// when a file was not whole or not checked. Made once per run, it checks once: a later call gives
// the same entries, and the same exit code when given the code it was first given (a code
// judged since, as the task window's end does, stays as it is).
using LeaveOutCheck =
    std::function<LeftOutEntries(int& exitCode, const std::vector<std::string>& named)>;

// The check of a built command that writes into a staging folder: the folder it wrote into, and
// the listing of the archive (7z's own extraction) or of the TAR it unpacks (the TAR stage, whose
// TAR is its input, not an entry, or the TAR it reads from a pipe) when it did not end well. zpaq
// ends with 0 when a write fails, so its listing, and cabextract's, is read whatever the exit
// code. A name the tool gives as a path inside the folder is the entry below it; a tool that
// writes one file names that file. A run stopped by the user, or one that writes
// outside a staging folder, is not checked: its named entries come back. The listing runs away
// from the window's thread through away (a large archive, or a compressed TAR decompressed once
// more, takes long), whose Stop ends it, its tool started through away's onWindow; empty: right
// here. Made before the run, it watches the free room of the folder's disk from then until it
// checks, so a hole is judged by whether the room ran out while its file was written.
LeaveOutCheck MakeLeaveOutCheck(const ExtractResult& run, const std::string& archive,
                                const ToolLocations& tools, const WorkAwayFromWindow& away = {});

// RunBuiltCommand, then the check of the run (its listing through away): its failed entries are
// every entry left out, and the reasons the check found end its output.
ToolRun RunBuiltCommandLeavingOut(const ExtractResult& built, const std::string& archive,
                                  const ToolLocations& tools,
                                  const std::function<void(int)>& waitEvents,
                                  const WorkAwayFromWindow& away = {},
                                  const std::function<bool()>& stop = {});

} // namespace extract
