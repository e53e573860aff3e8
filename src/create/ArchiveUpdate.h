#pragma once

#include "platform/RunJournal.h"

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

// Adding files to the archive open in the browser: the page's format for the archive type, and
// the staging that lets an archiver that adds at the root put files into the folder shown.
namespace create {

// The format text the archive page takes for the open archive; forceType: cbforcetype (1 7Z,
// 2 TAR, 3 WIM, else ZIP) for a type edited only because editing other types is allowed.
std::string UpdateFormatOf(const std::string& archive, int forceType,
                           const std::string& selfExtractingText, const std::string& customText);

// Same-named root entries are moved aside for the run: 7Z, TAR, ZIP, WIM and RAR always, every
// other type only while editing other types is allowed.
bool TakesStaging(const std::string& archive, bool forceEdit);

// A fresh staging folder name inside the archive: six random characters + ".qtmpdir".
std::string MakeStagingName();

// True when an entry of the archive is folder + one of names (the add would replace it).
bool SameNameInFolder(const std::vector<std::string>& entries, const std::string& folder,
                      const std::vector<std::string>& names);
// The root entries whose paths equal one of names (in the order of entries).
std::vector<std::string> RootEntriesNamed(const std::vector<std::string>& entries,
                                          const std::vector<std::string>& names);

// The archive's size and modification time: what tells whether anyone wrote it since.
struct ArchiveStamp {
    long long size = -1;
    long long modifiedNs = -1;
    bool Known() const { return size >= 0; }
    bool operator==(const ArchiveStamp&) const = default;
};
ArchiveStamp StampOf(const std::string& archive);

// An update's changes inside the archive are written down step by step: each step is recorded
// before the next begins, so a start after a kill redoes only what is missing, and a step
// redone where it was done changes nothing. The phases, in their order:
inline constexpr const char* kPhaseAside = "aside";     // root entries into the staging folder
inline constexpr const char* kPhaseAdding = "adding";   // the archiver adds at the root
inline constexpr const char* kPhasePlacing = "placing"; // added entries into the shown folder
// Placing an added entry over the same-named one in the shown folder (which goes first).
inline constexpr const char* kPhaseClearing = "clearing";
inline constexpr const char* kPhaseBack = "back"; // staged entries back to the root

struct StagingRecord {
    std::string archive;
    std::string stagingName;
    std::string folder;
    std::string phase = kPhaseAside;
    // Items of the phase's list done: staged entries moved aside or back, inputs placed.
    size_t done = 0;
    // The archive as the last recorded step left it.
    ArchiveStamp stamp;
    std::vector<std::string> inputs;
    std::vector<std::string> staged;
};
inline constexpr const char* kArchiveUpdateRecord = "archive-update";
// The record of earlier builds: phase "staging" or "run", no steps, no stamp.
inline constexpr const char* kArchiveStagingRecord = "archive-staging";
std::vector<std::string> StagingRecordFields(const StagingRecord& record);
bool ParseStagingRecord(const std::string& kind, const std::vector<std::string>& fields,
                        StagingRecord& record);

// How the steps reach the archive and the record. paths holds the archive's entry paths and
// follows each step: a rename whose source is missing is taken as done, and none is made onto a
// name that exists (7-Zip would make a second entry of that name).
struct StagingSteps {
    // Renames an entry; replace: the target is deleted first.
    std::function<bool(const std::string& from, const std::string& to, bool replace)> rename;
    // Writes the record; false when it could not be written (no further step is taken).
    std::function<bool(const StagingRecord& record)> write;
    std::function<void(const std::string& phase)> phaseStarted;
    std::unordered_set<std::string>* paths = nullptr;
};

enum class StepsEnd {
    Done,       // every step taken (some entries may be left, see the text)
    Failed,     // a step failed: what was done is recorded
    NotRecorded // a record could not be written: the steps stopped before the next change
};
struct StepsOutcome {
    StepsEnd end = StepsEnd::Done;
    std::string left; // the entries that stay where they are, one a line (CR LF)
};

// Moves the staged root entries into the staging folder, then records the phase of the add.
StepsOutcome MoveEntriesAside(StagingRecord& record, const StagingSteps& steps);
// From wherever record stands: the entries the run added at the root go into the shown folder
// (placeAdded; else they stay), then the staged entries come back to the root.
StepsOutcome PutEntriesBack(StagingRecord& record, const StagingSteps& steps, bool placeAdded);

// The entry paths of the archive, from 7z's technical listing (sevenZip: the program's path);
// nullopt when it cannot be read (an encrypted listing among others).
std::optional<std::unordered_set<std::string>> ArchiveEntryPaths(const std::string& sevenZip,
                                                                 const std::string& archive);

// Puts the archive of a killed update right with 7z (sevenZip: the program's path), recording
// each step with write. The entries the run added at the root go into the shown folder and the
// staged entries come back. When the archive was written since the last recorded step by
// anything but that step, nothing is rewritten (changed). ownWrites: the files the killed runs'
// 7-Zip wrote the archive through; when any is known, the archive is taken as written by the
// step under way only when it is one of them (else from what its listing shows).
struct UndoOutcome {
    bool unreadable = false; // 7z could not list the archive
    bool changed = false;
    StepsOutcome steps;
};
UndoOutcome UndoArchiveStaging(const std::string& sevenZip, StagingRecord& record,
                               const std::function<bool(const StagingRecord&)>& write,
                               const std::vector<platform::FileIdentity>& ownWrites = {});

} // namespace create
