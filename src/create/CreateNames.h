#pragma once

#include "extract/ExtractionFolders.h"

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

class JobList;

// Naming of the archives the archive page makes, and of the folders an extraction creates: the
// " - N" rule for taken names, the time stamp and ".enc" marks, the volume sizes of the split
// choice, the work-folder switch and the short input summary of the delete question.
namespace create {

// How a new archive's name is made free of what holds it: not at all (the archive of that name is
// the one written, or none is there to meet), by the first free "name - N", or so for the name
// and its first volume (".001") both.
enum class FreeNameRule {
    None,
    Unique,
    UniqueSplit
};

// True when anything (file, folder, link, even a dangling one) has that name.
bool NameTaken(const std::string& path);

// name itself when free; else the first free "base - N[.tar]ext" (a.tar.gz -> a - 1.tar.gz).
void MakeUniqueName(std::string& name);
// The same rule against any set of names (entries of an archive): path itself when taken answers
// false for it, else the first free "base - N[.tar]ext".
std::string FirstFreeName(const std::string& path,
                          const std::function<bool(const std::string&)>& taken);
// The same for a split archive: name and name + ".001" must both be free.
void MakeUniqueSplitName(std::string& name);
// The name made free by the rule (name itself for None).
void MakeNameFree(std::string& name, FreeNameRule rule);

// What the ".enc" and time stamp marks read.
struct NameMarks {
    bool encSuffixOn = false;    // "Add ".enc" suffix to encrypted archives"
    bool formatEncrypts = false; // the format offers a password (its password button is shown)
    bool selfExtracting = false; // a keyfile alone is not enough
    bool passwordGiven = false;
    bool keyfileGiven = false;
    bool tarBefore = false;
    bool stampOn = false; // "Append timestamp to name"
    int stampStyle = 0;   // 0 .yyyymmdd.hhnnss after, 1 .yyyymmdd after, 2 and 3 before
    bool updatingOpenArchive = false;
    bool batchRename = false; // no ".enc" for the browser's batch rename
    std::time_t now = 0;      // 0: the current time
};
void AddEncSuffix(std::string& name, const NameMarks& marks, bool skipWithTar);
// kind "file": the short extension stays after the stamp; otherwise the whole name is the base.
void ApplyTimestampToName(std::string& name, const NameMarks& marks, bool skipWithTar, bool force,
                          const std::string& kind);
// The stamp of a style at a time, local time.
std::string TimeStamp(int style, std::time_t when);

// S without its last character when it is longer than one and ends with "/".
std::string StripTrailingSeparator(const std::string& s);

// The work-folder switch of a work-folder choice (0..5) for an archive: "-w" + folder as text
// (quoted) and as the word that runs; both empty when no switch is wanted.
struct WorkDirSwitch {
    std::string text;
    std::string word;
};
WorkDirSwitch GetWorkDirSwitch(int choice, const std::string& archive,
                               const std::string& customFolder);

// Bytes of a split choice; valid false when the custom size cannot be read.
struct VolumeSize {
    int64_t bytes = 0;
    bool valid = true;
};
VolumeSize VolumeSizeOfChoice(int index, const std::string& customValue, int unitIndex);

// -1 for an empty list; else the count and the first five names, "..." after more.
int GetAddListSummary(const JobList& list, int& count, std::string& text);

// The custom extension: outPath without its short extension + the extension ("." added). The
// archive is moved without replacing anything; false when the move failed (the archive keeps its
// built name and outPath stays as it was).
struct CustomExtensionResult {
    bool applied = false; // a custom extension was asked for and the name changed
    bool moved = false;
    std::string error;
};
CustomExtensionResult ApplyCustomExtension(std::string& outPath, const std::string& extension);

// The new extraction folders (data.tar.gz -> data, an existing "archive" -> "archive - 1").
using extract::ExtractionFolderName;
using extract::MakeNewExtractionFolder;

} // namespace create
