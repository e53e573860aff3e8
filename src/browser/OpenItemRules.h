#pragma once

#include <string>
#include <vector>

// Rules of opening an item of the browser: when the whole archive is extracted for one item,
// which files count as programs, and where an extracted copy may be taken from.
namespace browser {

// What an opening in progress remembers between its steps.
struct OpeningState {
    // The whole archive (or the displayed level) is extracted for the item to open.
    bool ExtractAllForRun = false;
    // "Open as archive" is opening an item of the open archive.
    bool OpenAsArchiveRequest = false;
    // The folder of the last whole-archive extraction, removed before the next one.
    std::string ExtractAllFolder;
};

// Whether opening an item of type `type` (".exe", as the lister wrote it) extracts the whole
// archive (or the displayed level) so that the item finds its companion files: only for 7z
// listings, for a type in the list, or a volume of a multi-volume RAR set ("x.part2.rar").
bool NeedsWholeExtraction(const std::string& backendKey, const std::string& type,
                          const std::string& name, const std::vector<std::string>& extensions);

// A file the system would run rather than show: the execute bit, an ELF or "#!" header, or a
// desktop entry (".desktop"). Links are not followed; a folder or a missing file is no program.
bool LooksLikeProgramFile(const std::string& path);

// An entry path holding a ".." step ("../x", "a/../../x", "a/..").
bool EntryClimbs(const std::string& path);

// base + relative; empty when relative climbs ("../" anywhere, a last "..") or the result lies
// outside base (a link inside base that leads out, for one).
std::string ExtractedCopyPath(const std::string& base, std::string relative);

// How the file browser opens a file of a type code: true when the desktop's opener gets it
// (no archive type, or a program, installer or document container), false when the program
// opens it as an archive. Without "Browse unsupported archive types" the codes 100..499 go to the
// opener too.
bool OpensWithDesktop(int typeCode, bool browseUnsupported);

} // namespace browser
