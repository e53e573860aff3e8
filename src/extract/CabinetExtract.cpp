#include "extract/ExtractCommon.h"
#include "extract/OtherExtract.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <filesystem>

// The cabinet shortcut: cabextract lists, tests, and extracts the whole cabinet or the entries
// chosen.
namespace extract {

namespace {

// The function a request runs: the extract page's List, List with details and Test list and
// test; every other request extracts.
std::string CabinetMode(const ExtractInputs& in, const std::string& mode) {
    if (mode == "neutral" && in.extractAction >= 2 && in.extractAction <= 4)
        return in.extractAction == 4 ? "test" : "list";
    return mode == "info" ? "list" : mode;
}

// The text every chosen name begins with.
std::string CommonBeginning(const std::vector<std::string>& names) {
    std::string common = names.front();
    for (const std::string& name : names) {
        size_t same = 0;
        while (same < common.size() && same < name.size() && common[same] == name[same])
            ++same;
        common.resize(same);
    }
    return common;
}

// cabextract's filter (a shell pattern with backslash escapes) of the names that begin with
// text; empty: none, every entry. It reaches names beyond those chosen (and any case of them),
// which the job drops afterwards: one pattern is all cabextract takes.
std::string FilterOf(const std::vector<std::string>& chosen) {
    if (chosen.empty()) return "";
    const std::string text = CommonBeginning(chosen);
    if (text.empty()) return "";
    std::string pattern;
    for (char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') pattern += '\\';
        pattern += c;
    }
    return pattern + "*";
}

// The entries an extraction asks for: the item to open or run, or the selection; none for the
// whole cabinet. False after a message when a name cannot be passed, or nothing is selected.
bool ChosenEntries(const ExtractInputs& in, const std::string& mode, const std::string& scope,
                   const std::string& folder, ExtractResult& out,
                   std::vector<std::string>& chosen) {
    const ListingEntry* focused = FocusedEntry(in);
    if (in.extractAllForRun) {
        if (focused) out.ExtractAllItemPath = focused->archivePath;
        StripParentRefs(out.ExtractAllItemPath);
        std::error_code ignored;
        std::filesystem::create_directories(out.ExtractAllFolder, ignored);
    } else if (mode == "preview" || mode == "extandrun") {
        if (!focused) return false;
        out.ExtractedItemName =
            scope == "displayed" ? PathBeforeDelimiter(focused->archivePath) : focused->archivePath;
        StripParentRefs(out.ExtractedItemName);
        // "single" asks for the whole cabinet, as it does of 7-Zip.
        if (scope != "single") chosen.push_back(focused->archivePath);
        if (mode == "preview") {
            out.PreviewActive = true;
            out.PreviewArchive = in.openArchive;
        } else if (const std::string target = folder + out.ExtractedItemName;
                   !out.ExtractedItemName.empty() && PathExists(target) &&
                   !AskYes(in, target + " " + Text(in, kTextExistsOverwrite))) {
            return false;
        }
    } else if (scope == "selected") {
        chosen = SelectedNames(in);
        if (chosen.empty()) return false;
    }
    for (const std::string& name : chosen)
        if (IsUncarriableName(name) != 0) {
            Warn(in, Text(in, kTextInvalidName) + " " + VisibleName(name));
            return false;
        }
    return true;
}

} // namespace

int BuildCabinetCommand(const ExtractInputs& in, const std::string& requestedMode,
                        const std::string& scope, bool createOut, ExtractResult& out) {
    const std::string mode = CabinetMode(in, requestedMode);
    out.ToolLabel = "uncustom";
    out.OperationWord = "extract";
    const std::string tool = ToolCommand(in, "cabextract", "cabextract");
    if (mode == "list" || mode == "test") {
        // Nothing is written: no folder goes with the command.
        out.OperationWord = mode;
        out.Cmd = tool + (mode == "test" ? " -t " : " -l ") + QuotedPath(in.archive);
        out.JobId = MakeJobId(in.backendKey);
        return 0;
    }

    std::string folder = in.outputFolder;
    const bool forRun = mode == "preview" || in.extractAllForRun;
    if (forRun ? !PrepareRunFolder(in, out, folder) : !EnsureWritable(in, folder)) return -1;
    folder = WithTrailingSeparator(folder);
    if (!forRun && (mode != "draganddrop" || in.forceNewFolder))
        MakeExtractionTarget(in, folder, createOut);
    folder = WithTrailingSeparator(folder);
    out.OutDir = GuardedOut(in, folder);
    std::error_code ignored;
    const std::string asFile = WithoutTrailingSeparator(folder);
    if (createOut && std::filesystem::is_regular_file(asFile, ignored)) {
        if (!AskYes(in, asFile + " " + Text(in, kTextExistsOverwrite))) return -1;
        std::filesystem::remove(asFile, ignored);
    }

    std::vector<std::string> chosen;
    if (!ChosenEntries(in, mode, scope, folder, out, chosen)) return -1;
    // The command keeps the cabinet last: the check after the run lists what it names there.
    std::string cmd = tool + " " + in.customParameters;
    if (const std::string filter = FilterOf(chosen); !filter.empty())
        cmd += " -F " + QuoteForCommandLine(filter);
    out.Cmd = cmd + " -d " + QuotedPath(folder) + " " + QuotedPath(in.archive);
    // Without options (a filter among them) it writes every file of the cabinet, or the chosen.
    out.Asked.known = in.customParameters.find_first_not_of(" \t") == std::string::npos &&
                      std::none_of(chosen.begin(), chosen.end(), IsAbsolutePath);
    out.Asked.paths = chosen;
    out.WritesMoreThanAsked = !chosen.empty();
    out.JobId = MakeJobId(in.backendKey);
    return 0;
}

} // namespace extract
