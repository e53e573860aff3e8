/*
 * Decides, without a window, what an extraction, join or preview is given: its scope, item names,
 * folders, password and command text. The functions keep no state between calls and can be called
 * in any order. Most work on their arguments alone, but ChosenFolderStart looks at the disk and
 * GetEffectivePassword may read a keyfile. Refusals come back as a value or as words for the
 * caller to act on.
 */
#include "extract/ExtractEntryRules.h"

#include "extract/ExtractCommon.h"
#include "listing/ListingRunner.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <algorithm>

namespace extract {

std::string NormalizeExtractScope(const std::string& scope, const ScopeContext& context) {
    if (!context.addressMatches || context.advancedFilters) return scope;
    // Goes directly to the final scope, so one call is enough: with nothing marked, a search of
    // "*.txt" gives "displayed" and "*" gives "all".
    if (scope == "selected" && (!context.anySelected || context.everyRowSelected))
        return context.searchText == "*" ? "all" : "displayed";
    if (scope == "displayed" && context.searchText == "*") return "all";
    return scope;
}

std::string ShownNameAmbiguity(const std::string& name, size_t rows) {
    if (rows < 2 || name.find('_') == std::string::npos) return "";
    return "Not extracted: " + std::to_string(rows) + " entries of the archive are shown as " +
           VisibleName(name) +
           " (7-Zip shows a line break in a name as \"_\"), and the one chosen cannot be told "
           "from the others: extract the whole archive to have each of them";
}

bool ItemNameRefused(const std::string& name, const std::string& backendKey, bool onDisk) {
    if (IsBadOrWildcardName(name) == 0) return false;
    // Reached only by names that the first test flagged. One that no argument can carry is refused
    // everywhere; a mere wildcard such as "a*.txt" passes on disk or for "UN7Z" and is refused for
    // "UNACE".
    return IsUncarriableName(name) != 0 || !(onDisk || backendKey == "UN7Z");
}

std::string DefaultExtractDestination(bool fileBrowser, const std::string& location) {
    const std::string folder = fileBrowser ? location : PathBeforeDelimiter(location);
    return WithTrailingSeparator(folder);
}

std::string ChosenFolderStart(const std::string& defaultOutput, const std::string& lastOutput,
                              const std::string& desktop) {
    std::string start = desktop;
    if (!defaultOutput.empty())
        start = defaultOutput;
    else if (lastOutput.size() >= 2)
        start = lastOutput;
    // A default folder that is set but missing leads straight to the desktop; the last output
    // folder is not tried then. The desktop itself is returned unchecked.
    return DirExistsLoose(start) ? start : desktop;
}

bool CanAddSeparately(bool namedListing, size_t markedCount, bool anyMarkedFolder,
                      const std::string& format, int paqVariant) {
    if (!namedListing || markedCount < 2) return false;
    static const char* const kSingleFile[] = {"GZip", "BZip2",         "Brotli",
                                              "XZ",   "QUAD/BALZ/BCM", "Zstd"};
    bool singleFile =
        std::find(std::begin(kSingleFile), std::end(kSingleFile), format) != std::end(kSingleFile);
    // Kept out of the table because it depends on the variant: just variant 0 counts as
    // single-file. For other formats paqVariant has no effect.
    if (format == "*PAQ" && paqVariant == 0) singleFile = true;
    // With three marked rows, one of them a folder, "GZip" gives false, while a format outside the
    // single-file ones gives true.
    return !singleFile || !anyMarkedFolder;
}

int GetEffectivePassword(const ExtractInputs& in, std::string& password) {
    // A keyfile without a typed password still goes to ReadPassword; the placeholder needs both to
    // be empty.
    if (in.password.empty() && in.keyfile.empty()) {
        password = listing::kNoPasswordPlaceholder;
        return 0;
    }
    return ReadPassword(in, password) ? 0 : -1;
}

std::string JoinOutputPath(const std::string& folder, const std::string& first) {
    // "name.zip.001" joined into "/out" gives "/out/name.zip".
    return WithTrailingSeparator(folder) + WithoutShortExtension(NameAfterDelimiter(first));
}

std::string JoinReport(const std::string& engineOutput) {
    // The joined file's name is the text before a line break that the next line starts with.
    for (size_t end = engineOutput.find('\n'); end != std::string::npos;
         end = engineOutput.find('\n', end + 1)) {
        // Each line break is tried as the end of the name, since the name may hold breaks itself.
        // For "a\nb\na\nb: ok" the candidate "a" fails, as "b" follows it; "a\nb" is followed by
        // "a\nb: " and matches, so the report is "a\nb: ok".
        const std::string named = engineOutput.substr(0, end) + ": ";
        if (engineOutput.compare(end + 1, named.size(), named) != 0) continue;
        std::string report = engineOutput.substr(end + 1);
        // The report ends without line breaks, ready to be put into a message.
        while (!report.empty() && report.back() == '\n')
            report.pop_back();
        return report;
    }
    return std::string();
}

std::string BuildJoinCommand(const ToolLocations& tools, const std::string& first,
                             const std::string& output) {
    return ResolveKiv(tools).command + " RFJ " + QuotedPath(first) + " BATCH " + QuotedPath(output);
}

std::string JoinJobId() {
    return MakeJobIdJoined("RFS");
}

std::string PreviewCommand(const ToolLocations& tools, const std::string& kind,
                           const std::string& file) {
    // kind goes in unquoted, so it must be a single bare word; only the file is quoted.
    return ResolveKiv(tools).command + " " + kind + " " + QuotedPath(file);
}

bool PreviewsArchiveFile(const std::string& backendKey) {
    // Exact comparison with the settled key: "FILEBROWSER" gives false, whatever the archive is.
    return backendKey == "UNKIV" || backendKey == "UNPAQ" || backendKey == "UNLPAQ" ||
           backendKey == "UNACE";
}

} // namespace extract
