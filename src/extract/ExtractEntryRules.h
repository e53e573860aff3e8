#pragma once

#include "extract/ExtractRequest.h"
#include "util/ToolResolver.h"

#include <string>

// The rules of the doors into an extraction (extract here, extract to, the extract page's start,
// direct extraction, joining and previews) that need no window.
namespace extract {

// What the scope of a browser extraction is normalised against.
struct ScopeContext {
    bool addressMatches = true;   // the typed address is the location shown
    bool advancedFilters = false; // the advanced filters are on
    bool anySelected = false;
    bool everyRowSelected = false;
    std::string searchText; // the browser's search box
};

// "selected" with nothing or everything selected becomes "displayed"; "displayed" with the search
// box "*" becomes "all". Only while the address shown is the one typed and the advanced filters
// are off; any other case keeps the scope asked for.
std::string NormalizeExtractScope(const std::string& scope, const ScopeContext& context);

// Whether an item's name is refused before it reaches its tool. A name on disk (onDisk) and an
// entry of a 7z-family archive reach their tool as exact names (7z's "-spd", list files): only a
// name that no argument can carry is refused; inside any other archive "*" and "?" would also
// reach the tool as a pattern.
bool ItemNameRefused(const std::string& name, const std::string& backendKey, bool onDisk);

// 7-Zip lists a line break in a name as "_", and takes a name given to it by its bytes: a chosen
// name holding "_" that the listing shows on rows rows (more than one) may reach another entry
// than the row chosen, and no word tells them apart. The words that refuse it; "" when it is
// shown once, or holds no "_".
std::string ShownNameAmbiguity(const std::string& name, size_t rows);

// Where an extraction without a destination goes: the folder shown in the file browser, or the
// folder that holds the open archive. Always ends with "/".
std::string DefaultExtractDestination(bool fileBrowser, const std::string& location);

// The folder dialog's start of "extract to": the default output folder when set, else the last
// output folder (two characters or more), else the desktop; a start that does not exist gives
// the desktop.
std::string ChosenFolderStart(const std::string& defaultOutput, const std::string& lastOutput,
                              const std::string& desktop);

// Whether "Add to separate archives" is offered: a named listing with two or more marked rows,
// and a format that holds several files, or no marked folder.
bool CanAddSeparately(bool namedListing, size_t markedCount, bool anyMarkedFolder,
                      const std::string& format, int paqVariant);

// The password a backend gets: the password window's, with the keyfile's digest in front when a
// keyfile is named, and the placeholder when both are empty (a tool then fails on an encrypted
// archive instead of asking). -1 when the keyfile cannot be read; the error has been shown.
int GetEffectivePassword(const ExtractInputs& in, std::string& password);

// The output file of a join: the first volume's name without its short extension, in folder.
std::string JoinOutputPath(const std::string& folder, const std::string& first);
// What a join told beyond the joined file: the engine names the file on its first line (a name may
// hold line breaks), then each line of its check begins with that name and ": ". Empty when it
// told nothing more.
std::string JoinReport(const std::string& engineOutput);
// kiv RFJ "first" BATCH "output", and the job identifier ending with "RFS".
std::string BuildJoinCommand(const ToolLocations& tools, const std::string& first,
                             const std::string& output);
std::string JoinJobId();

// kiv HEXPREVIEW|TEXTPREVIEW "file".
std::string PreviewCommand(const ToolLocations& tools, const std::string& kind,
                           const std::string& file);
// Whether the open archive's own file is previewed rather than its items.
bool PreviewsArchiveFile(const std::string& backendKey);

} // namespace extract
