#include "extract/ScriptedExtraction.h"

#include "extract/ExtractCommon.h"
#include "extract/ExtractDispatch.h"
#include "extract/ExtractStaging.h"
#include "extract/ExtractionFolders.h"
#include "extract/OtherExtract.h"
#include "extract/ScriptDelivery.h"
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
// would read as the stage folder or a delivery's target (a name beginning so), which only the
// script's own may.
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
                *namesStage =
                    *namesStage || script_steps::IsStageWord(word) || IsDeliveryTargetWord(word);
    return result;
}

const char* const kNamesStageText =
    "a name in its command would read as a folder of the script's own (\"$stage\", \"$target\")";

// zpaq takes a key only on its command line: the key asked for, or given on the line.
bool NeedsZpaqKey(const ExtractResult& built) {
    if (!IsZpaqCommandLine(built.Cmd)) return false;
    return built.PasswordTypedInConsole != 0 ||
           ZpaqWordsShowAKey(platform::SplitCommandWords(built.Cmd, false));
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

// Why a script leaves the archive out where OK's run would ask the user, or "".
std::string WhyOkAsks(const ExtractInputs& in) {
    if (in.overwritePolicy == kAsk) return kScriptCannotAskText;
    if (in.backendKey == backend::kZpaq && in.zpaqAbsolutePaths)
        return "OK asks before it writes at the absolute paths zpaq stores, and a script runs "
               "where nobody may be there to answer";
    return "";
}

// The extraction of one archive: the program's delivery of the command OK's run builds, written
// for the folder the run stages it in (ScriptDelivery.h).
int ScriptExtraction(ExtractInputs in, const std::string& scope, const ScriptedLayout& layout,
                     ScriptedArchive& out) {
    out.whyNot = WhyOkAsks(in);
    if (!out.whyNot.empty()) return 0;
    const std::string output = WithTrailingSeparator(in.outputFolder);
    const bool newFolder = in.newFolderPerArchive;
    // As OK's run builds it: errors named, links judged by the staging walk, the inner TAR
    // read; the new folder is named when the script runs.
    in.errorsNamed = true;
    in.linksJudgedByStaging = true;
    in.readsInnerTar = layout.innerTar;
    in.newFolderPerArchive = false;
    // A word that would read as a folder of the program's own would be taken for it: the line
    // is built into the output folder first, where no word may.
    ExtractResult built;
    bool namesStage = false;
    if (BuildForScript(in, "neutral", scope, false, built, &namesStage) != 0) return -1;
    out.needsZpaqKey = NeedsZpaqKey(built);
    if (out.needsZpaqKey) return 0;
    if (namesStage) {
        out.whyNot = kNamesStageText;
        return 0;
    }
    // 7-Zip reads "*" in its "-o" as the archive's name: the staging folder lies in the output
    // folder.
    if (built.ToolLabel == "un7z")
        if (const std::string refusal = StarInOutputFolderRefusal(output); !refusal.empty()) {
            ShowError(in, refusal);
            return -1;
        }
    in.outputFolder = kDeliveryTarget;
    if (BuildForScript(in, "neutral", scope, false, built) != 0) return -1;
    ScriptDelivery delivery;
    delivery.archive = in.archive;
    delivery.output = output;
    ExtractJobOptions& options = delivery.options;
    options.policy = OverwritePolicyFromSetting(in.overwritePolicy);
    options.newFolderPerArchive = newFolder;
    options.removeRedundantFolder = layout.removeLoneTopFolder;
    options.innerTar = layout.innerTar;
    options.withoutPaths = in.extractAction == 1;
    options.tools = in.tools;
    // The Kiv engine names its own folder, which the road takes as the archive's new folder.
    delivery.namesNewFolder = newFolder && built.ToolLabel != "unkiv";
    delivery.zpaqAllRevisions = in.zpaqAllRevisions;
    delivery.built = built;
    out.lines.push_back(DeliveryLine(in.tools.ProgramFolder + "tessaro", delivery));
    out.jobId = built.JobId;
    out.output = output;
    return 0;
}

} // namespace

int ScriptArchive(const ExtractInputs& page, const std::string& scope, const ScriptedLayout& layout,
                  const ScriptedExtractionHooks& hooks, ScriptedArchive& out) {
    out = {};
    // OK says so of such an archive whatever its Function, and runs no tool on it.
    if (hooks.unreadable) {
        out.whyNot = hooks.unreadable(page.archive);
        if (!out.whyNot.empty()) return 0;
    }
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
    const int result = mode.empty() ? ScriptExtraction(in, scope, layout, out)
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

} // namespace extract
