#include "extract/ScriptedExtraction.h"

#include "extract/ExtractCommon.h"
#include "extract/ExtractDispatch.h"
#include "extract/ExtractStaging.h"
#include "extract/ExtractionFolders.h"
#include "extract/OtherExtract.h"
#include "extract/SevenZipExtract.h"
#include "extract/TargetChain.h"
#include "listing/BackendChoice.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "util/ArchiveTypes.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/KeyOnCommandLine.h"
#include "util/PathTextHelpers.h"
#include "util/ScriptSteps.h"

#include <algorithm>
#include <atomic>
#include <filesystem>

namespace extract {

namespace {

namespace backend = listing::backend;

// The page's Naming (ComboBoxOverwrite).
constexpr int kSkip = 0;
constexpr int kOverwrite = 3;
constexpr int kAsk = 4;

// The command of a builder for a script: a list file of chosen names is temporary, so a script
// cannot rely on one. -1 when the builder refused; namesStage is set when a word of the command
// would read as the stage folder (a name beginning so), which only the script's own may.
int BuildForScript(const ExtractInputs& in, const std::string& mode, const std::string& scope,
                   bool check, ExtractResult& built, bool* namesStage = nullptr) {
    built = {};
    const int result = check ? BuildArchiveCheckCommand(in, mode, scope, built)
                             : BuildExtractCommand(in, mode, scope, false, built);
    if (!built.ListFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(built.ListFile, ignored);
    }
    if (namesStage)
        for (const std::string* line : {&built.Cmd, &built.TarStageCmd})
            for (const std::string& word : platform::SplitCommandWords(*line, false))
                *namesStage = *namesStage || script_steps::IsStageWord(word);
    return result;
}

const char* const kNamesStageText =
    "a name in its command would read as the script's stage folder (\"$stage\")";

// zpaq takes a key only on its command line: the key asked for, or given on the line.
bool NeedsZpaqKey(const ExtractResult& built) {
    if (!IsZpaqCommandLine(built.Cmd)) return false;
    return built.PasswordTypedInConsole != 0 ||
           ZpaqWordsShowAKey(platform::SplitCommandWords(built.Cmd, false));
}

// A pipe between two commands is one line: the shell, and the Launch task, run both at once.
std::string LineOf(const ExtractResult& built) {
    return built.TarStageCmd.empty() ? built.Cmd : built.TarStageCmd + " | " + built.Cmd;
}

// The inner TAR's place in the run's stage folder, as a console word.
std::string StagedTarWord(const std::string& tarName) {
    return script_steps::StageWordText("", "/" + tarName);
}

// A command that reads a TAR on its standard input ("-si") made to read the staged one; "-spd":
// its name comes from the archive's and may hold "*" or "?".
std::string OnStagedTar(const std::string& command, const std::string& tarName) {
    std::string line;
    for (const std::string& word : platform::SplitCommandWords(command, false))
        if (word != "-si") line += (line.empty() ? "" : " ") + QuoteForCommandLine(word);
    return line + (HoldsWildcard(tarName) ? " -spd " : " ") + StagedTarWord(tarName);
}

// The name the staged TAR of the archive gets: its own, or a fixed one when the archive's name
// gives none (the stage folder holds nothing else).
std::string StagedTarName(const std::string& archive) {
    const std::string name = InnerTarName(archive);
    return name.empty() ? "inner.tar" : name;
}

// The list or the test OK's run gives the task window, built by the same builder. A compressed
// TAR's TAR is read from a file in the run's stage folder, and the script fails when either
// tool fails, with the code OK's pipe gives.
int ScriptCheck(const ExtractInputs& page, const std::string& mode, const std::string& scope,
                const ScriptedLayout& layout, ScriptedArchive& out) {
    if (!ListsAndTests(page.backendKey)) {
        out.whyNot = std::string("the program cannot ") + (mode == "test" ? "test" : "list") +
                     " this kind of file";
        return 0;
    }
    if (mode != "test") {
        out.whyNot = WhyStreamHasNoList(page.archive, layout.innerTar);
        if (!out.whyNot.empty()) return 0;
    }
    ExtractInputs in = page;
    in.extractAction = 0;
    in.readsInnerTar = layout.innerTar;
    ExtractResult built;
    bool namesStage = false;
    if (BuildForScript(in, mode, scope, true, built, &namesStage) != 0) return -1;
    if (namesStage) {
        out.whyNot = kNamesStageText;
        return 0;
    }
    out.needsZpaqKey = NeedsZpaqKey(built);
    if (out.needsZpaqKey) return 0;
    out.jobId = built.JobId;
    out.output = built.OutDir;
    if (built.TarStageCmd.empty()) {
        out.lines.push_back(built.Cmd);
        return 0;
    }
    // As in OK's run, the first tool's failure is the archive's; the TAR is judged when it
    // came whole.
    const std::string tar = StagedTarName(page.archive);
    out.lines = {
        script_steps::MakeStageLine(""),
        script_steps::KeepFailureIntoLine(StagedTarWord(tar), built.TarStageCmd,
                                          listing::IsStreamToolKey(page.backendKey)),
        script_steps::AfterKeptFailureLine(StagedTarWord(tar), OnStagedTar(built.Cmd, tar)),
        script_steps::RemoveStageLine()};
    return 0;
}

// 7-Zip's second stage: the TAR (or, through a pipe, standard input) unpacked into folder with
// the page's Naming.
std::string UntarCommand(const ExtractInputs& in, bool withoutPaths, const std::string& folder,
                         const std::string& tarWord) {
    // Without paths no folder is made: OK's run leaves none either.
    std::string cmd = ResolveSevenZip(in.tools).command + (withoutPaths ? " e -xtd " : " x ");
    cmd += SevenZipOverwriteSwitch(OverwritePolicyFromSetting(in.overwritePolicy)) + " ";
    // "-spd": the staged TAR's name comes from the archive's and may hold "*" or "?".
    if (HoldsWildcard(tarWord)) cmd += "-spd ";
    cmd += QuotedSwitchPath("-o", WithoutTrailingSeparator(folder));
    return cmd + (tarWord.empty() ? " -si -ttar" : " -ttar " + tarWord);
}

// The folder every stored name lies below without being named itself (the path a zpaq archive
// was made from), written as the names write it; empty when there is none.
std::string StoredTop(const std::vector<std::string>& names) {
    const size_t depth = ImpliedTopFolders(names);
    if (depth == 0 || names.empty()) return "";
    const std::string& first = names.front();
    std::string top;
    size_t at = 0, taken = 0;
    while (taken < depth && at < first.size()) {
        const size_t end = std::min(first.find('/', at), first.size());
        if (end > at) ++taken;
        at = end + 1;
    }
    top = first.substr(0, std::min(at, first.size()));
    while (!top.empty() && top.back() == '/')
        top.pop_back();
    return top;
}

// The names zpaq stores, read by the quiet listing OK's run checks them with. False with why
// when they cannot be read or one of them would land outside the output folder.
bool ReadZpaqNames(const ExtractInputs& probe, const ExtractResult& built,
                   const ScriptedExtractionHooks& hooks, std::vector<std::string>& names,
                   std::string& why, bool& stopped) {
    platform::ChildProcess child;
    std::vector<ListedEntry> entries;
    std::string words;
    std::atomic<bool> stop{false};
    EntryCheck check = EntryCheck::NotNeeded;
    StepOnWindow(hooks.away.onWindow, [&] { check = StartEntryListing(probe, built, child); });
    auto work = [&] { FinishEntryListing(child, stop, entries, &words); };
    if (check == EntryCheck::Listed) {
        if (hooks.away.away)
            hooks.away.away(CheckingEntriesOf(probe.archive), stop, work);
        else
            work();
    }
    stopped = stop || check == EntryCheck::StoppedByUser;
    if (check != EntryCheck::Listed) entries.push_back({});
    if (const std::optional<std::string> refused =
            FirstUnsafeEntry(entries, NamePlacement::UnderTarget)) {
        why = refused->empty() ? "its names could not be read" + (words.empty() ? "" : ": " + words)
                               : Text(probe, kTextInvalidName) + " " + VisibleName(*refused);
        return false;
    }
    for (const ListedEntry& entry : entries)
        if (!entry.deleted) names.push_back(entry.name);
    return true;
}

// The script's one line for a tool that writes straight into the output folder; none where
// the run needs the names the program's own stage gives.
int TakeDirectLine(const ExtractResult& built, bool namesStage, ScriptedArchive& out) {
    if (namesStage) {
        out.whyNot = kNamesStageText;
        return 0;
    }
    out.lines.push_back(built.Cmd);
    out.jobId = built.JobId;
    out.output = built.OutDir;
    return 0;
}

// zpaq writes into a folder of its own below the output folder, which OK's run then brings up:
// a script has zpaq write straight into the output folder, the path the archive was made from
// renamed to it.
int ScriptZpaq(ExtractInputs in, const std::string& scope, const ScriptedExtractionHooks& hooks,
               ScriptedArchive& out) {
    if (in.extractAction == 1) {
        out.whyNot = "zpaq keeps the paths it stores and cannot extract without them";
        return 0;
    }
    if (in.zpaqAbsolutePaths) {
        out.whyNot = "OK asks before it writes at the absolute paths zpaq stores, and a script "
                     "runs where nobody may be there to answer";
        return 0;
    }
    const bool replace = in.overwritePolicy == kOverwrite || in.overwriteSingleStream;
    if (!replace && in.overwritePolicy != kSkip) {
        out.whyNot = "zpaq does not rename a file whose name is taken: it skips it, or replaces "
                     "it under \"Overwrite existing files\"";
        return 0;
    }
    in.overwriteSingleStream = replace;
    in.zpaqStoredTop = "";
    ExtractResult built;
    bool namesStage = false;
    if (BuildForScript(in, "neutral", scope, false, built, &namesStage) != 0) return -1;
    out.needsZpaqKey = NeedsZpaqKey(built);
    if (out.needsZpaqKey) return 0;
    // Every revision and the full paths keep every stored folder, as OK's run does.
    if (!in.zpaqAllRevisions && !in.zpaqFullPaths) {
        std::vector<std::string> names;
        bool stopped = false;
        if (!ReadZpaqNames(in, built, hooks, names, out.whyNot, stopped)) return stopped ? -1 : 0;
        in.zpaqStoredTop = StoredTop(names);
        if (BuildForScript(in, "neutral", scope, false, built, &namesStage) != 0) return -1;
    }
    return TakeDirectLine(built, namesStage, out);
}

// The Kiv engine writes straight into the output folder and meets a taken name with the page's
// Naming, through the program's own mover.
int ScriptKiv(ExtractInputs in, const std::string& scope, ScriptedArchive& out) {
    if (in.extractAction == 1) {
        out.whyNot = "the Kiv engine keeps the paths it stores and cannot extract without them";
        return 0;
    }
    in.kivNamingInOutput = in.overwritePolicy;
    ExtractResult built;
    bool namesStage = false;
    if (BuildForScript(in, "neutral", scope, false, built, &namesStage) != 0) return -1;
    return TakeDirectLine(built, namesStage, out);
}

// A single-stream file that holds no TAR: its tool writes one file; "Skip existing files" runs
// it only when that name is free, "Overwrite existing files" forces it.
bool PlainStreamCanName(ExtractInputs& in, ScriptedArchive& out) {
    const std::string tool = listing::StreamToolOfKey(in.backendKey);
    if (in.overwritePolicy != kOverwrite && in.overwritePolicy != kSkip &&
        !in.overwriteSingleStream) {
        out.whyNot = tool + " writes its one file under the archive's name and does not rename "
                            "a file whose name is taken, nor move one aside, as OK does";
        return false;
    }
    in.overwriteSingleStream = in.overwriteSingleStream || in.overwritePolicy == kOverwrite;
    return true;
}

// The line of a single-stream file that holds no TAR, with the page's Naming.
std::string PlainStreamLine(const ExtractInputs& in, const ExtractResult& built) {
    const std::string tool = listing::StreamToolOfKey(in.backendKey);
    if (!in.overwriteSingleStream) return script_steps::SkipIfTakenLine(built.OutDir, built.Cmd);
    // The builder forces brotli and zstd; lzip replaces with the same switch.
    if (tool == "lzip") return built.Cmd + " -f";
    return built.Cmd;
}

// The extraction of one archive into in.outputFolder, no new folder made; stageFolder is where
// a compressed TAR's TAR is staged.
int ScriptIntoFolder(ExtractInputs in, const std::string& scope, const ScriptedLayout& layout,
                     const ScriptedExtractionHooks& hooks, const std::string& stageFolder,
                     ScriptedArchive& out) {
    const std::string key = in.backendKey;
    const bool withoutPaths = in.extractAction == 1;
    if (key == backend::kKiv) return ScriptKiv(in, scope, out);
    if (key == backend::kZpaq) return ScriptZpaq(in, scope, hooks, out);
    // cabextract replaces every file and keeps every path: 7-Zip reads a cabinet with the
    // page's Naming and Function.
    if (key == backend::kSevenZip && LowerExtension(in.archive) == ".cab")
        in.integratedExtrac32 = false;
    // 7-Zip's "e" makes every stored folder at the top, empty; OK's run leaves none.
    if (withoutPaths) in.excludeEmptyFolders = true;
    const bool stream = listing::IsStreamToolKey(key);
    const bool tar = layout.innerTar && !InnerTarName(in.archive).empty() &&
                     (stream || key == backend::kSevenZip);
    if (stream && !tar && !PlainStreamCanName(in, out)) return 0;
    const bool piped = tar && layout.untarPipe && key == backend::kSevenZip;
    if (piped) {
        in.tarPipe = true;
        in.untarPipeEnabled = true;
        in.forExtractionList = true;
    }
    // The TAR goes to standard output, as OK's run takes it.
    if (tar) in.readsInnerTar = true;
    ExtractResult built;
    bool namesStage = false;
    if (BuildForScript(in, "neutral", scope, false, built, &namesStage) != 0) return -1;
    if (namesStage) {
        out.whyNot = kNamesStageText;
        return 0;
    }
    out.jobId = built.JobId;
    out.output = built.OutDir;
    const std::string folder = FirstStageFolder(key, built.OutDir, in.archive);
    if (!tar) {
        // A single-stream tool makes no folder for the file it writes.
        if (stream) {
            out.lines.push_back("mkdir -p " + QuotedPath(WithoutTrailingSeparator(folder)));
            out.lines.push_back(PlainStreamLine(in, built));
        } else {
            out.lines.push_back(LineOf(built));
        }
        return 0;
    }
    if (const std::string refusal = StarInOutputFolderRefusal(folder); !refusal.empty()) {
        ShowError(in, refusal);
        return -1;
    }
    const bool toOutput = built.StagesInnerTar || built.Cmd.find(" -so") != std::string::npos;
    if (piped && toOutput) {
        // The user's choice: the TAR goes through the pipe, no file between.
        out.lines.push_back(built.Cmd + " | " + UntarCommand(in, withoutPaths, folder, ""));
        return 0;
    }
    // The TAR lies in the run's own stage folder, a name no file of the user's nor entry of
    // the archive holds, and goes with it.
    const std::string tarName = StagedTarName(in.archive);
    const std::string tarWord = StagedTarWord(tarName);
    const std::string untar = UntarCommand(in, withoutPaths, folder, tarWord);
    std::string first, second;
    if (toOutput) {
        // OK's run streams the TAR into 7-Zip, which takes in what came even when the tool
        // failed, and the tool's failure is the archive's.
        first = script_steps::KeepFailureIntoLine(tarWord, built.Cmd,
                                                  listing::IsStreamToolKey(in.backendKey));
        second = script_steps::AfterKeptFailureLine(tarWord, untar);
    } else {
        // A part of the archive (the items chosen): 7-Zip writes the TAR into the stage folder;
        // as in OK's run, the TAR is unpacked only when that went well.
        ExtractInputs staged = in;
        staged.outputFolder = script_steps::kStage;
        staged.readsInnerTar = false;
        if (BuildForScript(staged, "neutral", scope, false, built) != 0) return -1;
        first = built.Cmd;
        second = untar;
    }
    out.lines.push_back("mkdir -p " + QuotedPath(WithoutTrailingSeparator(stageFolder)));
    out.lines.push_back(script_steps::MakeStageLine(stageFolder));
    out.lines.push_back(first);
    out.lines.push_back(second);
    out.lines.push_back(script_steps::RemoveStageLine());
    return 0;
}

// The new folder OK's run makes for the archive: named as OK names it, free in the output
// folder now; empty when the archive gets none.
std::string NewFolderOf(const ExtractInputs& in) {
    if (!in.newFolderPerArchive) return "";
    std::string name = ExtractionFolderName(in.archive);
    // The Kiv engine names its folder itself, and OK's run keeps that name.
    if (in.backendKey == backend::kKiv) {
        ExtractResult built;
        ExtractInputs named = in;
        named.kivNamingInOutput = -1;
        if (BuildKivExtractCommand(named, "neutral", built) == 0)
            name = NameAfterDelimiter(WithoutTrailingSeparator(built.OutDir));
    }
    if (name.empty()) return "";
    return FreeExtractionFolder(WithTrailingSeparator(in.outputFolder), name);
}

int ScriptExtraction(ExtractInputs in, const std::string& scope, const ScriptedLayout& layout,
                     const ScriptedExtractionHooks& hooks, ScriptedArchive& out) {
    if (in.overwritePolicy == kAsk) {
        out.whyNot = kScriptCannotAskText;
        return 0;
    }
    const std::string output = WithTrailingSeparator(in.outputFolder);
    const std::string newFolder = NewFolderOf(in);
    if (!newFolder.empty()) {
        in.outputFolder = newFolder;
        in.newFolderPerArchive = false;
    }
    const int result = ScriptIntoFolder(in, scope, layout, hooks, output, out);
    if (result != 0 || !out.whyNot.empty() || out.needsZpaqKey || newFolder.empty()) return result;
    // The folder is made when the script runs; a name taken by then stops it, as mkdir says.
    std::vector<std::string> lines = {"mkdir -p " + QuotedPath(WithoutTrailingSeparator(output)),
                                      "mkdir " + QuotedPath(WithoutTrailingSeparator(newFolder))};
    for (std::string& line : out.lines)
        if (line.rfind("mkdir -p ", 0) != 0) lines.push_back(std::move(line));
    if (layout.removeLoneTopFolder)
        lines.push_back(script_steps::RaiseLoneItemLine(newFolder, output));
    out.lines = std::move(lines);
    return 0;
}

} // namespace

int ScriptArchive(const ExtractInputs& page, const std::string& scope, const ScriptedLayout& layout,
                  const ScriptedExtractionHooks& hooks, ScriptedArchive& out) {
    out = {};
    ExtractInputs in = page;
    if (in.backendKey == backend::kFileBrowser) {
        listing::BackendChoiceState state;
        listing::GetBackendForPath(in.archive, in.backendKey, state);
    }
    // Text that runs wherever it is started: whole paths, no password, no staging folder.
    in.scriptPageShown = true;
    in.consolePageShown = true;
    in.readsInnerTar = false;
    in.errorsNamed = false;
    in.linksJudgedByStaging = false;
    const std::string mode = CheckModeOfFunction(in.extractAction);
    const int result = mode.empty() ? ScriptExtraction(in, scope, layout, hooks, out)
                                    : ScriptCheck(in, mode, scope, layout, out);
    // A zpaq task with its key given is refused whole (needsZpaqKey); any other encrypted
    // archive is left out with the reason.
    if (result == 0 && !out.needsZpaqKey && hooks.encrypted && hooks.encrypted(in.archive)) {
        out = {};
        out.whyNot = kScriptHoldsNoPasswordText;
    }
    return result;
}

std::string InnerTarName(const std::string& archive) {
    if (std::string tar = CompressedTarInnerName(archive); !tar.empty()) return tar;
    const std::string name = NameAfterDelimiter(archive);
    const size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || dot == 0) return "";
    const std::string stem = name.substr(0, dot);
    if (stem.size() > 4 && AsciiLowerCase(stem.substr(stem.size() - 4)) == ".tar") return stem;
    return "";
}

std::string FirstStageFolder(const std::string& key, const std::string& outDir,
                             const std::string& archive) {
    if (key == backend::kSevenZip || key == backend::kArc || key == backend::kKiv)
        return WithTrailingSeparator(outDir);
    std::string path = outDir;
    if (key == backend::kPaq && (path.empty() || path.back() != '/'))
        path += "/" + NameAfterDelimiter(archive);
    return PathBeforeDelimiter(path);
}

} // namespace extract
