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

} // namespace create
