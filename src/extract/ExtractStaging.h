#pragma once

#include "platform/FileSystem.h"
#include "platform/RunJournal.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// The one safe road from an archiver's output to the user's folder. Archive entry names and link
// targets are outside input: the tool writes into a private staging folder inside the output
// folder, the staged tree is cleaned of links and hard links that reach outside, and one mover
// brings the result in without ever replacing what the overwrite policy protects.
namespace extract {

enum class OverwritePolicy {
    Overwrite,       // an existing file is replaced
    Skip,            // an existing file is kept, the extracted one dropped
    RenameExtracted, // the extracted file gets "name_1.ext" (as 7zz names it)
    RenameExisting,  // the existing file becomes "name_1.ext", the extracted one takes its name
    Ask,             // the user picks one of the four above for each taken name
};

// The overwrite setting's value (0 skip, 1 rename extracted, 2 rename existing, 3 overwrite,
// 4 ask) as a policy; any other value skips.
OverwritePolicy OverwritePolicyFromSetting(int value);

// The question of the Ask policy: the relative name that is taken; answers one of the other four
// policies (Ask itself, or no hook, skips).
using OverwriteQuestion = std::function<OverwritePolicy(const std::string& relative)>;

// The 7zz switch that matches a policy, so the tool never stops at its own question.
std::string SevenZipOverwriteSwitch(OverwritePolicy policy);

// "name_N.ext" for N >= 1 ("f.txt" -> "f_1.txt", ".bashrc" -> ".bashrc_1", "a" -> "a_1").
std::string NumberedName(const std::string& name, int number);

// A hidden folder (owner access only) inside the output folder, named by the mark below, the run's
// name (platform::OwnRunName) and a random token, removed with all it holds when the object ends:
// after success, failure and stop alike. It is held open from its making on and reached only
// through that handle (platform/HeldFolder.h): another user who may write the output folder can
// rename it and put a link in its place, and still no tool of the run writes anywhere else.
inline constexpr std::string_view kStagingMark = ".qetmp";
// The journal kind of a staging folder: fields the staging folder and the output folder.
inline constexpr const char* kExtractionStagingRecord = "extraction-staging";

class StagingFolder {
public:
    // Creates the output folder when missing; valid() is false when nothing could be made.
    explicit StagingFolder(const std::string& outputFolder);
    ~StagingFolder();
    StagingFolder(const StagingFolder&) = delete;
    StagingFolder& operator=(const StagingFolder&) = delete;

    bool valid() const { return !path_.empty(); }
    // The staging folder with a trailing separator, by its name in the output folder.
    const std::string& path() const { return path_; }
    // The same folder as a path through its handle: what a run that writes into a folder other
    // users may write (the user's output folder) reaches it by.
    const std::string& heldPath() const { return heldPath_; }
    // Why it could not be made, in the system's words.
    const std::string& problem() const { return problem_; }
    // Whether its name in the output folder no longer leads to it: another user renamed it or
    // put something in its place.
    bool Displaced() const;
    // The words of that, for the run that used it: "" while its name still leads to it.
    std::string DisplacedWords() const;

private:
    std::string path_;
    std::string heldPath_;
    std::string problem_;
    platform::ScopedFd fd_;
    std::string output_; // the output folder, with a trailing separator
    std::string name_;   // its name there
    // Written down while it exists: the next start removes what a killed run left.
    platform::JournalEntry record_;
};

// An entry name as a tool prints it ("./dir//a.txt") as a path below the folder it wrote into
// ("dir/a.txt"); false when it is empty or climbs out with "..".
bool EntryPathBelow(std::string_view name, std::string& relative);

// A name as 7-Zip prints it in its listings and messages: each line break as "_". A name a tool
// printed so is matched to the one on disk through it.
std::string SevenZipShownName(std::string name);

// Removes from a staged tree every symbolic link that could lead outside it (an absolute target,
// ".." above the top or above a component that is no folder of the tree, a path through another
// link) and every file with more hard links than the tree holds. Links are never followed.
// outputFolder is where the top lands: a target the tree does not hold is kept when its path,
// through the tree's folders and the real folders (never links) of the output folder, stays
// inside; with no output folder such a link goes. Returns the removed items, relative to the top.
std::vector<std::string> RemoveEscapingItems(const std::string& stagingFolder,
                                             const std::string& outputFolder = {});

// Removes from the folder a tool wrote into the files of the entries it named as failed (their
// partial content), opening no link on the way. Returns the entries as paths below the folder
// (as named, when a name climbs out), each once.
std::vector<std::string> RemoveFailedEntries(const std::string& folder,
                                             const std::vector<std::string>& names);

struct MoveReport {
    std::vector<std::string> moved;   // relative names brought in (under their final names)
    std::vector<std::string> skipped; // kept out by the policy (or the user's answer)
    std::vector<std::string> failed;  // could not be moved, or kept out by what the place holds
    // Why an item of failed stayed out, where the mover knows ("the output holds a link named
    // d"), by the item's relative name.
    std::map<std::string, std::string> reasons;
};

struct MoveChoices {
    // Only these items at the top of `from`; empty: every item.
    std::vector<std::string> only;
    // A link in the destination that leads to a folder is merged into as that folder, when root
    // or the user owns it and every link its target passes through. Only for files put back at
    // the absolute paths their archive names, where the system's own links (/bin on a merged
    // /usr) lead as they would for any program writing there; another user's link (planted in a
    // shared folder) is never a way in: what would go through it stays out and is named.
    bool throughFolderLinks = false;
    // Put before the relative names in the reasons: "/" where the destination is the root.
    std::string shownAbove;
};

// Moves every item of `from` into `to`: folders that exist merge item by item, a taken name
// follows the policy, nothing is replaced unless the policy says so. The destination is opened
// component by component and never through a link (unless choices say so): a link in the output
// folder is an item, not a way out. A folder that meets anything but a folder (a link, a file)
// is treated as a file meeting a taken name, but where that would drop it unasked (skip): then
// each item it holds is failed, with the reason.
MoveReport MoveStagedItems(const std::string& from, const std::string& to, OverwritePolicy policy,
                           const OverwriteQuestion& ask = {}, const MoveChoices& choices = {});

} // namespace extract
