#pragma once

#include "extract/UnfinishedEntries.h"
#include "platform/RunJournal.h"

#include <functional>
#include <string>
#include <vector>

// Conversion of existing archives: each archive of the input list is extracted into a new folder
// beside it, and what it holds becomes the input of the chosen format. The folder is the
// conversion's own and never an entry of the new archive: the entries are extracted into a folder
// below it named after the archive, which the new archive holds only where several archives go
// into one. Folders are made by the job itself, exclusively, and only those are removed
// afterwards.
namespace create {

// Tries for a free folder name: the bare name, then " - 1" up to " - 999".
inline constexpr int kConversionFolderTries = 1000;

// True for an archive type the stage extracts: not -1 and not one of the plain file types
// 500..503; types 100..499 (archives only in a wide sense) only when forced.
bool IsConvertibleTypeCode(int code, bool forceNonCanonical);
// The same for a file: a program that carries an archive after its code (a self-extracting
// archive, type 500 by its name) is converted as the archive it carries.
bool IsConvertibleArchive(const std::string& path, bool forceNonCanonical);

// The folder + name a conversion folder starts from: the archive's name without its short
// extension, without ".kiv" volume parts, without ".tar" when the inner TAR is unpacked, and
// without the inner extension of a ".001" volume.
std::string ConversionFolderBase(const std::string& archive, bool innerTar);

// Creates the conversion folder of archive (never an existing one: the creation itself is the
// test). 0 with folder set (no trailing "/"); -1 when no name was free or the folder could not be
// made.
int MakeConversionFolder(const std::string& archive, bool innerTar, std::string& folder);

// The folder below the conversion folder that receives the archive's entries: named after the
// archive (the name ConversionFolderBase gives).
std::string ConvertedEntriesFolder(const std::string& conversionFolder, const std::string& archive,
                                   bool innerTar);

// What the chosen format takes from the folder of the archive's entries.
enum class ConvertedInput {
    Folder,    // the folder itself, so its name is the archive's ("+++")
    Entries,   // each entry at its top, by its own name ("+")
    Content,   // folder + "/*", expanded by the tool itself ("+")
    SingleFile // the folder's only file ("+"), for one-stream compressors
};
// formatKey: the normalised format text of the dispatcher ("7z" for the 7z family); paqVariant:
// the index of RadioGroupPaq; contentCase: separate archives, or a list of one row.
ConvertedInput ConvertedInputOf(const std::string& formatKey, int paqVariant, bool contentCase);

// The row a converted folder gives. False when a single-file target finds anything else than
// one regular file in the folder.
struct ConvertedRow {
    std::string path;
    bool isFolder = true;
    bool entriesAreInputs = false; // Entries: the builders take the folder's entries
    std::string mark;              // column 7: "+++" or "+"
};
bool MakeConvertedRow(ConvertedInput kind, const std::string& folder, ConvertedRow& row);

// The folders a job made, removed at its end; only these are ever deleted. They are written down
// while they exist, so a start after a killed job removes them.
struct ConversionRecord {
    std::vector<std::string> createdFolders;
    platform::JournalEntry journal;
    std::vector<std::string> journalFields;
};
// The journal record of a job's conversion folders: for each, its archive, its path and what
// tells the folder itself (its file system's id, inode, birth time): a folder made since under the
// same name is none of the job's.
inline constexpr const char* kConversionFoldersRecord = "conversion-folders";
// Adds a folder the job has just made for archive.
void RecordConversionFolder(ConversionRecord& record, const std::string& archive,
                            const std::string& folder);
// The folders are the user's now, or gone: nothing is removed later.
void ForgetConversionFolders(ConversionRecord& record);
// Removes every recorded folder with deleteFolder (0 removed); the count that stayed.
int CleanConversionFolders(ConversionRecord& record,
                           const std::function<int(const std::string&)>& deleteFolder);

// A conversion folder a killed job left, read from its record.
struct LeftConversionFolder {
    std::string archive;
    std::string folder;
    bool sameFolder = false; // the path still names the folder the job made (never a link)
};
std::vector<LeftConversionFolder> LeftConversionFolders(const std::vector<std::string>& fields);
// What a start did with a conversion folder a killed job left. Only what the job extracted goes:
// the files the archive's listing names, in the folder below it named after the archive, with the
// listed size and content (the listed CRC, or where the listing gives none, the listed
// modification time), and the folders that this leaves empty; links are never followed. What the
// user put there meanwhile, or changed since, stays.
struct ConversionLeftovers {
    size_t removedFiles = 0;
    bool folderRemoved = false;
    // What stayed, by its path below the folder (a folder only when it holds nothing), at most 10.
    std::vector<std::string> kept;
    bool moreKept = false;
};
ConversionLeftovers RemoveConvertedFiles(const std::string& folder, const std::string& archive,
                                         const extract::ListedEntrySizes& listed);

// " path\r\n" for the first five folders, "..." after a sixth: the clean-up question's list.
std::string ConversionFolderList(const ConversionRecord& record);

} // namespace create
