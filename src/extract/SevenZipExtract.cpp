#include "extract/SevenZipExtract.h"

#include "extract/ExtractCommon.h"
#include "extract/ExtractDispatch.h"
#include "extract/ExtractEntryRules.h"
#include "extract/StagedTar.h"
#include "listing/BackendChoice.h"
#include "listing/ListingRunner.h"
#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"
#include "util/FileSignatures.h"
#include "util/ListFile.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <filesystem>

namespace extract {

namespace {

// Each pattern becomes its own argument; a selection too long for one command line goes into a
// list file instead, which the caller removes after the run (ExtractResult::ListFile).
int AppendSelectedPatterns(const ExtractInputs& in, std::string& cmd,
                           const std::vector<std::string>& patterns, ExtractResult& out) {
    std::string names;
    for (const std::string& pattern : patterns) {
        // Names stored with an absolute path already start with the wildcard, not with "-i!".
        names += " " + QuoteForCommandLine(pattern.front() == '*' ? pattern : "-i!" + pattern);
    }
    if (cmd.size() + names.size() <= kCommandLineListFileThreshold) {
        cmd += names;
        return 0;
    }
    ListFileResult list = WriteListFile(patterns, "7z-names-");
    if (list.status != ListFileStatus::Written) {
        ShowError(in, list.status == ListFileStatus::LineBreakInPath
                          ? "A selected name holds a line break: " + VisibleName(list.badPath)
                          : "The list of selected names could not be written.");
        return -1;
    }
    out.ListFile = list.path;
    cmd += " -scsUTF-8 " + QuoteForCommandLine("-i@" + list.path);
    return 0;
}

} // namespace

bool IsSingleStreamTar(const std::string& archive) {
    if (!ReadsThroughStagedTar(archive)) return false;
    const std::string compression = CompressedTarCompressionOfFile(archive);
    for (const char* single :
         {".gz", ".gzip", ".bz2", ".bzip2", ".bz", ".bzip", ".xz", ".lzma", ".z"})
        if (compression == single) return true;
    return false;
}

namespace {

bool IsOneOf(const std::string& word, std::initializer_list<const char*> words) {
    for (const char* w : words)
        if (word == w) return true;
    return false;
}

std::string UpperExtension(const std::string& path) {
    std::string ext = LowerExtension(path);
    for (char& c : ext)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return ext;
}

std::string ZipCodePageSwitch(const ExtractInputs& in, const std::string& archive) {
    std::string ext = UpperExtension(archive);
    if (ext != ".ZIP" && ext != ".ZIPX") return {};
    switch (in.zipEncoding) {
    case 1:
        return "-mcu=on";
    case 2:
        return "-mcl=on";
    case 3:
        return in.zipCodePage.empty() ? "" : "-mcp=" + in.zipCodePage;
    default:
        return {};
    }
}

std::string OverwriteSwitch(int policy) {
    switch (policy) {
    case 0:
        return "-aos";
    case 1:
        return "-aou";
    case 2:
        return "-aot";
    case 3:
        return "-aoa";
    default:
        return {};
    }
}

std::string ListingEncodingSwitch(int encoding) {
    switch (encoding) {
    case 1:
        return "-sccWIN";
    case 2:
        return "-sccDOS";
    default:
        return "-sccUTF-8";
    }
}

bool IsOldSyntax(const std::string& tag) {
    return IsOneOf(tag, {"23", "21", "17", "16"});
}

void AddPart(std::string& cmd, const std::string& part) {
    if (!part.empty()) cmd += " " + part;
}

// The focused item to run or preview, and the folder part for the "displayed" scope.
std::string FocusedItemName(const ExtractInputs& in, const std::string& scope, bool fileNameOnly) {
    const ListingEntry* focused = FocusedEntry(in);
    if (!focused) return {};
    std::string name = focused->archivePath;
    if (fileNameOnly && !focused->isFolder) name = NameAfterDelimiter(name);
    if (scope == "displayed") name = PathBeforeDelimiter(name);
    return name;
}

// Whether the command must carry patterns: filters, or a wildcard that reaches names stored with
// an absolute path. Under "-spd" they would be read as plain names.
bool UsesPatterns(const ExtractInputs& in, const std::string& mode, const std::string& scope) {
    if (scope == "all") return in.advancedFilters.active;
    if (scope == "displayed") return in.advancedFilters.active || !in.browserFilter.empty();
    if (scope != "selected" || mode == "delete") return false;
    for (const std::string& name : SelectedNames(in))
        if (IsAbsolutePath(name)) return true;
    return false;
}

// The first entry the command names that holds "*" or "?" ("" for none): 7z would read it as a
// pattern that reaches other entries too.
std::string WildcardEntryName(const ExtractInputs& in, const std::string& mode,
                              const std::string& scope) {
    if (scope == "selected")
        for (const std::string& name : SelectedNames(in))
            if (HoldsWildcard(name)) return name;
    if ((mode == "extandrun" || mode == "preview") && scope != "single")
        if (const ListingEntry* focused = FocusedEntry(in))
            if (HoldsWildcard(focused->archivePath)) return focused->archivePath;
    return "";
}

// Under "-spd" every name reaches 7z as itself: only a name no argument can carry is refused.
int CheckLiteralName(const ExtractInputs& in, const std::string& name) {
    if (IsUncarriableName(name) == 0) return 0;
    Warn(in, Text(in, kTextInvalidName) + " " + VisibleName(name));
    return -1;
}

// A chosen name the listing shows on more than one row is refused (ShownNameAmbiguity).
int CheckShownOnce(const ExtractInputs& in, const std::string& name) {
    const auto rows =
        std::count_if(in.listing.begin(), in.listing.end(),
                      [&name](const ListingEntry& e) { return e.archivePath == name; });
    const std::string refusal = ShownNameAmbiguity(name, size_t(rows));
    if (refusal.empty()) return 0;
    Warn(in, refusal);
    return -1;
}

// What an extraction command asks 7z for where it names the entries exactly: the selected
// names (taken literally, and from the archive's root), or the whole archive when nothing
// follows the archive's name. Filters, and names stored with an absolute path (reached by a
// wildcard), leave it unknown.
AskedEntries AskedEntriesOf(const ExtractInputs& in, const std::string& mode,
                            const std::string& scope, const std::string& word) {
    AskedEntries asked;
    if ((word != "x" && word != "e") || in.extractAllForRun ||
        !IsOneOf(mode, {"neutral", "ext", "draganddrop"}))
        return asked;
    asked.flat = word == "e";
    if (scope == "selected") {
        asked.paths = SelectedNames(in);
        asked.known = std::none_of(asked.paths.begin(), asked.paths.end(), IsAbsolutePath);
        asked.byName = true;
    } else {
        asked.known =
            !in.advancedFilters.active && (scope != "displayed" || in.browserFilter.empty());
    }
    return asked;
}

} // namespace

std::string StarInOutputFolderRefusal(const std::string& folder) {
    if (folder.find('*') == std::string::npos) return "";
    return "7-Zip reads \"*\" in an output folder as the archive's name, so a command line "
           "cannot extract into " +
           VisibleName(WithoutTrailingSeparator(folder));
}

int Build7zExtractCommand(const ExtractInputs& in, const std::string& mode,
                          const std::string& scope, bool createOut, ExtractResult& out) {
    std::string archive = in.archive;
    out.consoleInterface = in.consoleInterface;
    if (in.compliance == 2 && listing::IsRarExtension(archive) == 1) {
        Warn(in, listing::ComplianceRefusalText("RAR", in.compliance, {}));
        return -1;
    }
    out.Rar5Marker = in.rar5WithPlugin ? "rar5" : "";
    if (in.rar5WithPlugin) return BuildRarExtractCommand(in, mode, scope, createOut, out);
    // 7z reads "*" and "?" in an archive name as a pattern that finds other archives too, and in
    // an entry's name as one that reaches other entries; "-spd" takes every name literally, which
    // leaves no room for filter patterns in the same command.
    const std::string wildcardEntry = WildcardEntryName(in, mode, scope);
    const bool literalNames = HoldsWildcard(archive) || !wildcardEntry.empty();
    if (literalNames && UsesPatterns(in, mode, scope)) {
        Warn(in, Text(in, kTextInvalidName) + " " +
                     VisibleName(HoldsWildcard(archive) ? archive : wildcardEntry));
        return -1;
    }

    std::string zipSwitch = ZipCodePageSwitch(in, archive);
    if (mode == "delete" && in.editNonCanonical && LowerExtension(archive).empty()) archive += ".";
    std::string wimSwitches;
    std::string upperExt = UpperExtension(archive);
    if (upperExt == ".WIM" || upperExt == ".SWM") {
        if (in.wimSecurity) wimSwitches += " -sni";
        wimSwitches += in.wimStreams ? " -sns" : " -sns-";
    }
    if (in.zoneIdentifier) wimSwitches += " -snz";
    if (!wimSwitches.empty()) wimSwitches.erase(0, 1);

    out.OperationWord = "extract";
    out.ToolLabel = "un7z";

    std::string folder = in.outputFolder;
    if (mode == "preview" || in.extractAllForRun) {
        if (!PrepareRunFolder(in, out, folder)) return -1;
    } else if (IsOneOf(mode, {"ext", "extandrun", "draganddrop"}) ||
               (mode == "neutral" && in.extractAction < 2)) {
        if (!EnsureWritable(in, folder)) return -1;
    }
    folder = WithTrailingSeparator(folder);

    if (!in.extractAllForRun && !IsOneOf(mode, {"info", "list", "test", "delete", "preview"}) &&
        (mode != "draganddrop" || in.forceNewFolder))
        MakeExtractionTarget(in, folder, createOut);

    std::error_code ignored;
    if (mode == "ext" && in.extractAllForRun) {
        // The entry path as written: 7z on this system keeps ":" and trailing dots or blanks.
        if (const ListingEntry* focused = FocusedEntry(in))
            out.ExtractAllItemPath = focused->archivePath;
        std::filesystem::create_directories(out.ExtractAllFolder, ignored);
    }
    if (createOut && in.twoStepActive && !in.consolePageShown)
        std::filesystem::create_directories(folder, ignored);

    std::string overwrite = OverwriteSwitch(in.overwritePolicy);
    if (in.overwritePolicy == 4) out.consoleInterface = 0;
    bool sltPrepared = in.extractAction == 3;

    out.OutDir = GuardedOut(in, folder);

    std::string password;
    if (!ReadPassword(in, password)) return -1;
    out.PasswordTypedInConsole = 0;
    out.ArchiverStdinText.clear();
    std::string passwordSwitch;
    if (!password.empty()) {
        if (password.find('"') != std::string::npos) {
            Warn(in, Text(in, kTextQuoteInPassword));
            out.PasswordTypedInConsole = 1;
        } else {
            // 7z reads the password on its standard input in every console mode, so it never
            // stands on a command line that others can see.
            out.ArchiverStdinText = password;
            passwordSwitch = "\"-p" + password + "\"";
        }
    } else if (out.consoleInterface == 1 || out.consoleInterface == 2) {
        passwordSwitch = std::string("-p") + listing::kNoPasswordPlaceholder;
        out.ArchiverStdinText = listing::kNoPasswordPlaceholder;
    }
    auto placeholderRule = [&] {
        if (!passwordSwitch.empty()) return;
        passwordSwitch = std::string("-p") + listing::kNoPasswordPlaceholder;
        out.ArchiverStdinText = listing::kNoPasswordPlaceholder;
    };

    std::string encodingSwitch = ListingEncodingSwitch(in.listingEncoding);

    std::string word;
    bool slt = false;
    if (mode == "neutral") {
        switch (in.extractAction) {
        case 0:
            word = "x";
            break;
        case 1:
            word = "e";
            break;
        case 2:
            word = "l";
            out.OperationWord = "list";
            break;
        case 3:
            word = "l";
            out.OperationWord = "list";
            slt = true;
            placeholderRule();
            break;
        default:
            word = "t";
            out.OperationWord = "test";
            placeholderRule();
        }
    } else if (mode == "delete") {
        word = "d";
        overwrite.clear();
    } else if (mode == "list") {
        word = "l";
        out.OperationWord = "list";
        sltPrepared = false;
    } else if (mode == "info") {
        word = "l";
        out.OperationWord = "list";
        slt = true;
        placeholderRule();
    } else if (mode == "test") {
        word = "t";
        out.OperationWord = "test";
        placeholderRule();
    } else if (IsOneOf(mode, {"ext", "draganddrop", "extandrun", "preview"})) {
        word = "x";
    }

    word = ApplyIgnorePaths(in, word, mode, scope);

    if (mode == "extandrun") {
        word = "x";
        out.ExtractedItemName = FocusedItemName(in, scope, false);
        const ListingEntry* focused = FocusedEntry(in);
        if (in.ignorePathsForRun && focused && !focused->isFolder) {
            word = "e";
            out.ExtractedItemName = FocusedItemName(in, scope, true);
        }
        std::string target = folder + out.ExtractedItemName;
        if (!out.ExtractedItemName.empty() && PathExists(target) &&
            !AskYes(in, target + " " + Text(in, kTextExistsOverwrite)))
            return -1;
        overwrite = "-aoa";
    } else if (mode == "preview") {
        word = "x";
        out.ExtractedItemName = FocusedItemName(in, scope, false);
        overwrite = "-aoa";
        out.PreviewActive = true;
        out.PreviewArchive = in.openArchive;
    }
    StripParentRefs(out.ExtractAllItemPath);
    StripParentRefs(out.ExtractedItemName);

    bool extracts = IsOneOf(word, {"x", "e", "d"});
    // A script or a console job is text that runs wherever it is started: it keeps the whole
    // path, and no working folder goes with it.
    const bool asText = in.scriptPageShown || in.consolePageShown;
    std::string outputSwitch;
    std::string pathSwitch;
    if (extracts) {
        outputSwitch = asText ? QuotedSwitchPath("-o", WithoutTrailingSeparator(folder))
                              : SevenZipOutputSwitch(folder, out.WorkingFolder);
        if (in.pathMode == 1) pathSwitch = "-spf2";
        if (in.pathMode == 2) pathSwitch = "-spf";
    } else {
        overwrite.clear();
    }
    if ((word == "x" || word == "e") && in.tarPipe && in.untarPipeEnabled && in.forExtractionList) {
        if (IsCompressedTarName(archive) ||
            UpperExtension(WithoutShortExtension(archive)) == ".TAR") {
            outputSwitch = "-so";
            out.WorkingFolder.clear();
        }
    }
    // A single-stream TAR (name.tar.xz, .tar.gz, .tar.bz2) of the staged job: 7z writes the
    // TAR to its standard output, which the job stages as the TAR file its TAR stage reads.
    // Entries chosen in its TAR (the browser showed the TAR) are kept from the whole TAR: 7z's
    // filters see the stream's one file, not the entries inside it.
    const bool chosenInTar = (word == "x" || word == "e") && scope == "selected";
    if ((word == "x" && scope == "all") || chosenInTar)
        if (in.readsInnerTar && mode == "neutral" && !in.advancedFilters.active &&
            IsSingleStreamTar(archive)) {
            outputSwitch = "-so";
            overwrite.clear();
            pathSwitch.clear();
            out.StagesInnerTar = true;
            out.WritesMoreThanAsked = chosenInTar;
        }

    // 7z reads "*" in "-o" as the archive's name: such a line (or the TAR line after it) would
    // extract somewhere else.
    if (asText && extracts && word != "d" && !StarInOutputFolderRefusal(folder).empty()) {
        ShowError(in, StarInOutputFolderRefusal(folder));
        return -1;
    }

    std::string cmd = ResolveSevenZip(in.tools).command + " " + word;
    if (word == "l" && !IsOldSyntax(in.syntaxTag) && in.utcTimes) cmd += " -slmu";
    // Exact names: "-spd" keeps "*" and "?" in a name from matching other entries.
    if (mode == "delete")
        cmd += " -ssc -spd";
    else if (literalNames)
        cmd += " -spd";
    AddPart(cmd, overwrite);
    AddPart(cmd, outputSwitch);
    if (mode == "delete") AddPart(cmd, in.workDirSwitch);
    if (out.StagesInnerTar)
        // Standard output carries the TAR: errors only, on the error stream.
        cmd += " -bb0 -bse2 -bsp0";
    else if (in.nonVerbose && mode != "test")
        cmd += in.errorsNamed && (word == "x" || word == "e") ? " -bb0 -bse1 -bsp2"
                                                              : " -bb0 -bse0 -bsp2";
    else
        cmd += " -bb1 -bse1 -bsp2";
    if (mode == "delete" && in.archiveTimeFromNewest) cmd += " -stl";
    if (in.forceConsolePassword && !passwordSwitch.empty()) {
        passwordSwitch.clear();
        out.PasswordTypedInConsole = 1;
        out.ArchiverStdinText.clear();
    }
    // A script never holds the password: 7z asks for it on the terminal that runs the script.
    if (in.scriptPageShown && !password.empty() && !passwordSwitch.empty()) passwordSwitch = "-p";
    if (!passwordSwitch.empty() && (out.ArchiverStdinText.empty() || in.scriptPageShown))
        AddPart(cmd, passwordSwitch);
    AddPart(cmd, encodingSwitch);
    AddPart(cmd, zipSwitch);
    AddPart(cmd, pathSwitch);
    if (in.linksJudgedByStaging && extracts && word != "d" && outputSwitch != "-so" &&
        !IsOldSyntax(in.syntaxTag))
        cmd += " -snld";
    AddPart(cmd, wimSwitches);
    if (word == "l" && (slt || sltPrepared)) cmd += " -slt";
    if (in.syntaxTag != "17" && in.syntaxTag != "16" && in.excludeEmptyFolders) cmd += " -xtd";
    // The entries of a TAR read as a stream come from that stream, read by 7-Zip as a TAR.
    if (in.readsTarStream && !out.StagesInnerTar && (word == "x" || word == "e")) {
        out.FeederCmd = TarStreamCommand(in);
        if (out.FeederCmd.empty()) return -1;
        cmd += " -si -ttar";
    } else if (in.readsTarStream && word == "d") {
        return -1; // no copy of the TAR to take the change
    } else {
        AddPart(cmd, QuotedPath(archive));
    }

    if (scope == "all") {
        listing::AppendSevenZipFilters(cmd, in.advancedFilters);
    } else if (scope == "displayed") {
        if (in.advancedFilters.active) {
            listing::AppendSevenZipFilters(cmd, in.advancedFilters);
        } else if (!in.browserFilter.empty()) {
            if (in.browserFilterRecursive) cmd += " -r";
            AddPart(cmd, QuotedSwitchPath("-i!", in.browserFilter));
        }
    } else if (scope == "selected") {
        std::vector<std::string> patterns;
        for (const std::string& name : SelectedNames(in)) {
            if (CheckLiteralName(in, name) != 0 || CheckShownOnce(in, name) != 0) return -1;
            // Deletion passes every name exactly (see -spd above); extraction reaches names
            // stored with an absolute path through a wildcard.
            patterns.push_back(word != "d" && IsAbsolutePath(name) ? "*" + name : name);
        }
        if (patterns.empty()) return -1;
        if (!out.WritesMoreThanAsked && AppendSelectedPatterns(in, cmd, patterns, out) != 0)
            return -1;
    }
    if ((mode == "extandrun" || mode == "preview") && scope != "single") {
        const ListingEntry* focused = FocusedEntry(in);
        if (!focused || CheckLiteralName(in, focused->archivePath) != 0 ||
            CheckShownOnce(in, focused->archivePath) != 0)
            return -1;
        AddPart(cmd, QuoteForCommandLine("-i!" + focused->archivePath));
    }

    out.Asked = AskedEntriesOf(in, mode, scope, word);
    if ((outputSwitch == "-so" && !out.WritesMoreThanAsked) || !pathSwitch.empty()) out.Asked = {};
    out.Cmd = cmd;
    // The list and the test of a single-stream TAR whose TAR an extraction unpacks too: the
    // TAR's entries, the TAR read whole.
    if ((word == "l" || word == "t") && scope == "all" && in.readsInnerTar &&
        !in.advancedFilters.active && IsSingleStreamTar(archive)) {
        const std::string stage = ResolveSevenZip(in.tools).command + " x -so -bb0 -bse2 -bsp0" +
                                  (literalNames ? " -spd " : " ") + QuotedPath(archive);
        if (word == "l")
            ListStagedInnerTar(in, stage, slt || sltPrepared, out);
        else
            TestStagedInnerTar(in, stage, out);
        out.JobId = MakeJobId(in.backendKey);
        return 0;
    }
    out.JobId = MakeJobId(in.backendKey);
    return out.Cmd.empty() ? -1 : 0;
}

} // namespace extract
