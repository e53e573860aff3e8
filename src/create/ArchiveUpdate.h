#pragma once

#include <string>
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

// What a killed update leaves inside the archive is written down while the update runs: the
// staging folder, the shown folder, the inputs and the root entries moved aside. "staging" while
// entries are being moved aside (a root entry named like an input is still the user's), "run"
// once the archiver may add (such a root entry is the one the run added).
struct StagingRecord {
    std::string archive;
    std::string stagingName;
    std::string folder;
    std::string phase;
    std::vector<std::string> inputs;
    std::vector<std::string> staged;
};
inline constexpr const char* kArchiveStagingRecord = "archive-staging";
std::vector<std::string> StagingRecordFields(const StagingRecord& record);
bool ParseStagingRecord(const std::vector<std::string>& fields, StagingRecord& record);

// Puts the archive of a killed update right with 7z (sevenZip: the program's path): the entries
// the run added at the root go into the shown folder (phase "run"), and the staged entries come
// back to the root. An empty text when all went well, else what is left undone.
std::string UndoArchiveStaging(const std::string& sevenZip, const StagingRecord& record);

} // namespace create
