#pragma once

#include <string>

// The folder an extraction creates for an archive ("extract in new folder"), shared by the
// extraction builders and the creation job's helpers.
namespace extract {

// The folder name an archive extracts into: data.tar.gz -> data, film.part1.rar -> film,
// a.7z.001 -> a.
std::string ExtractionFolderName(const std::string& archive);
// outDir (ending in "/") + name, or + name + " - N" when taken; "output" after 999 tries; the
// result ends with "/". When outDir is an extraction's staging folder, a name is taken also
// when the output folder around it holds it, where the items will go.
std::string FreeExtractionFolder(const std::string& outDir, const std::string& name);
// The same, and the folder is created.
std::string MakeNewExtractionFolder(const std::string& outDir, const std::string& name);
// Why folder is no folder, in the system's words ("" when it is one); with makeMissing it is
// made first, with its missing parents, as an extraction makes its output folder.
std::string FolderProblem(const std::string& folder, bool makeMissing);

} // namespace extract
