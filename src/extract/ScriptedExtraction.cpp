#include "extract/ScriptedExtraction.h"

#include "extract/ExtractCommon.h"
#include "extract/ExtractDispatch.h"
#include "extract/ExtractStaging.h"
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
// cannot rely on one. -1 when the builder refused.
int BuildForScript(const ExtractInputs& in, const std::string& mode, const std::string& scope,
                   bool check, ExtractResult& built) {
    built = {};
    const int result = check ? BuildArchiveCheckCommand(in, mode, scope, built)
                             : BuildExtractCommand(in, mode, scope, false, built);
    if (!built.ListFile.empty()) {
        std::error_code ignored;
        std::filesystem::remove(built.ListFile, ignored);
    }
    return result;
}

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

// The list or the test OK's run gives the task window, built by the same builder.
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
    if (BuildForScript(in, mode, scope, true, built) != 0) return -1;
    out.needsZpaqKey = NeedsZpaqKey(built);
    if (out.needsZpaqKey) return 0;
    out.lines.push_back(LineOf(built));
    out.jobId = built.JobId;
    out.output = built.OutDir;
    return 0;
}

// 7-Zip's second stage: the TAR (or, through a pipe, standard input) unpacked into folder with
// the page's Naming; "ask" leaves 7-Zip to ask on the terminal that runs the script.
std::string UntarCommand(const ExtractInputs& in, bool withoutPaths, const std::string& folder,
                         const std::string& tar) {
    // Without paths no folder is made: OK's run leaves none either.
    std::string cmd = ResolveSevenZip(in.tools).command + (withoutPaths ? " e -xtd " : " x ");
    if (in.overwritePolicy != kAsk)
        cmd += SevenZipOverwriteSwitch(OverwritePolicyFromSetting(in.overwritePolicy)) + " ";
    if (!tar.empty() && HoldsWildcard(tar)) cmd += "-spd ";
    cmd += QuotedSwitchPath("-o", WithoutTrailingSeparator(folder));
    return cmd + (tar.empty() ? " -si -ttar" : " " + QuotedPath(tar));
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
        out.whyNot = "only OK puts the files zpaq stores with absolute paths back at those paths; "
                     "a script extracts below the output folder";
        return 0;
    }
    const bool replace = in.overwritePolicy == kOverwrite || in.overwriteSingleStream;
    if (!replace && in.overwritePolicy != kSkip) {
        out.whyNot = "zpaq neither renames nor asks: it skips a file whose name is taken, or "
                     "replaces it under \"Overwrite existing files\"";
        return 0;
    }
    in.overwriteSingleStream = replace;
    in.zpaqStoredTop = "";
    ExtractResult built;
    if (BuildForScript(in, "neutral", scope, false, built) != 0) return -1;
    out.needsZpaqKey = NeedsZpaqKey(built);
    if (out.needsZpaqKey) return 0;
    // Every revision and the full paths keep every stored folder, as OK's run does.
    if (!in.zpaqAllRevisions && !in.zpaqFullPaths) {
        std::vector<std::string> names;
        bool stopped = false;
        if (!ReadZpaqNames(in, built, hooks, names, out.whyNot, stopped)) return stopped ? -1 : 0;
        in.zpaqStoredTop = StoredTop(names);
        if (BuildForScript(in, "neutral", scope, false, built) != 0) return -1;
    }
    out.lines.push_back(built.Cmd);
    out.jobId = built.JobId;
    out.output = built.OutDir;
    return 0;
}

// A single-stream file that holds no TAR: its tool writes one file and only replaces one that is
// there already when it is forced to.
bool PlainStreamCanName(ExtractInputs& in, ScriptedArchive& out) {
    const std::string tool = listing::StreamToolOfKey(in.backendKey);
    if (tool == "lzip") {
        out.whyNot = "lzip neither skips, renames nor replaces a file whose name is taken";
        return false;
    }
    if (in.overwritePolicy != kOverwrite && !in.overwriteSingleStream) {
        out.whyNot = tool + " neither skips nor renames a file whose name is taken; it replaces "
                            "it under \"Overwrite existing files\"";
        return false;
    }
    in.overwriteSingleStream = true;
    return true;
}

int ScriptExtraction(ExtractInputs in, const std::string& scope, const ScriptedLayout& layout,
                     const ScriptedExtractionHooks& hooks, ScriptedArchive& out) {
    const std::string key = in.backendKey;
    const bool withoutPaths = in.extractAction == 1;
    if (in.newFolderPerArchive && layout.removeLoneTopFolder) {
        out.whyNot = "a script cannot bring the lone item of an archive's new folder up into the "
                     "output folder";
        return 0;
    }
    if (key == backend::kKiv) {
        out.whyNot = "the Kiv engine gives an item whose name is taken in the output folder a "
                     "name of its own, whatever the Naming";
        return 0;
    }
    if (key == backend::kZpaq) return ScriptZpaq(in, scope, hooks, out);
    // cabextract replaces every file and keeps every path: 7-Zip reads a cabinet with the
    // page's Naming and Function.
    if (key == backend::kSevenZip && LowerExtension(in.archive) == ".cab")
        in.integratedExtrac32 = false;
    // 7-Zip's "e" makes every stored folder at the top, empty; OK's run leaves none.
    if (withoutPaths) in.excludeEmptyFolders = true;
    const bool stream = listing::IsStreamToolKey(key);
    const std::string tarName = layout.innerTar ? InnerTarName(in.archive) : "";
    const bool tar = !tarName.empty() && (stream || key == backend::kSevenZip);
    if (stream && !tar && !PlainStreamCanName(in, out)) return 0;
    if (tar && layout.untarPipe && key == backend::kSevenZip) {
        in.tarPipe = true;
        in.untarPipeEnabled = true;
        in.forExtractionList = true;
    }
    ExtractResult built;
    if (BuildForScript(in, "neutral", scope, false, built) != 0) return -1;
    out.jobId = built.JobId;
    out.output = built.OutDir;
    const std::string folder = FirstStageFolder(key, built.OutDir, in.archive);
    // A single-stream tool makes no folder for the file it writes.
    if (stream) out.lines.push_back("mkdir -p " + QuotedPath(WithoutTrailingSeparator(folder)));
    if (!tar) {
        out.lines.push_back(LineOf(built));
        return 0;
    }
    if (const std::string refusal = StarInOutputFolderRefusal(folder); !refusal.empty()) {
        ShowError(in, refusal);
        return -1;
    }
    if (built.Cmd.find(" -so") != std::string::npos) {
        // The TAR goes through the pipe: no file is left to delete.
        out.lines.push_back(built.Cmd + " | " + UntarCommand(in, withoutPaths, folder, ""));
        return 0;
    }
    const std::string tarPath = folder + tarName;
    out.lines.push_back(built.Cmd);
    out.lines.push_back(UntarCommand(in, withoutPaths, folder, tarPath));
    if (hooks.wipeCommand) {
        const std::string wipe = hooks.wipeCommand(tarPath, layout.tarDeletionMode);
        if (wipe.empty()) return -1;
        out.lines.push_back(wipe);
    }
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
    if (!mode.empty()) return ScriptCheck(in, mode, scope, layout, out);
    return ScriptExtraction(in, scope, layout, hooks, out);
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
