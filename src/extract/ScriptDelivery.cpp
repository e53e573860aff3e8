#include "extract/ScriptDelivery.h"

#include "extract/ExtractCommon.h"
#include "extract/ExtractionFolders.h"
#include "extract/UnfinishedEntries.h"
#include "platform/CommandWords.h"
#include "platform/FolderListing.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/ScriptSteps.h"

#include <filesystem>
#include <map>

namespace extract {

namespace {

// The words a delivery is written in: "key=value", or a bare key for a flag that is set.
const char* const kArchive = "archive";
const char* const kOutput = "output";
const char* const kNaming = "naming";
const char* const kNewFolder = "new-folder";
const char* const kNamesNewFolder = "names-new-folder";
const char* const kLoneItemUp = "lone-item-up";
const char* const kWithoutPaths = "without-paths";
const char* const kInnerTar = "inner-tar";
const char* const kAllRevisions = "all-revisions";
const char* const kBinFolder = "bin";
const char* const kProgramFolder = "programs";
const char* const kSystem7z = "system-7z";
const char* const kAlias7z = "alias-7z";
const char* const kToolLabel = "tool";
const char* const kBackend = "backend";
const char* const kWritten = "written";
const char* const kStagesTar = "stages-tar";
const char* const kOneFile = "one-file";
const char* const kMoreThanAsked = "more-than-asked";
const char* const kUnderTarget = "under-target";
const char* const kTargetChain = "target-chain";
const char* const kAbsolute = "absolute";
const char* const kReplaces = "replaces";
const char* const kAskedKnown = "asked";
const char* const kAskedFlat = "asked-flat";
const char* const kAskedByName = "asked-by-name";
const char* const kAskedEntry = "entry";
// The tool's own words follow this one.
const char* const kCommand = "--";

std::string Pair(const char* key, const std::string& value) {
    return std::string(key) + "=" + value;
}

// The Naming as the page's setting gives it (0 skip, 1 rename the extracted file, 2 rename the
// existing one, 3 overwrite): a saved script keeps its meaning whatever the program calls it.
int NamingSetting(OverwritePolicy policy) {
    switch (policy) {
    case OverwritePolicy::RenameExtracted:
        return 1;
    case OverwritePolicy::RenameExisting:
        return 2;
    case OverwritePolicy::Overwrite:
        return 3;
    default:
        return 0;
    }
}

// The word with the target's mark given the folder's path (no trailing separator). 7-Zip's
// output switch is written as OK's run writes it (SevenZipOutputSwitch), with the folder the
// tool starts in (workingFolder).
std::string AtTarget(const std::string& word, const std::string& folder, bool sevenZip = false,
                     std::string* workingFolder = nullptr) {
    script_steps::StageWord parts;
    if (!script_steps::IsMarkedWord(word, kDeliveryTarget, &parts)) return word;
    if (sevenZip && workingFolder && parts.before == "-o") {
        const std::vector<std::string> words = platform::SplitCommandWords(
            SevenZipOutputSwitch(folder + parts.after, *workingFolder), false);
        if (words.size() == 1) return words.front();
    }
    return parts.before + folder + parts.after;
}

// The command of the delivery for a target folder, reading archive (the private copy a tool
// that trusts entry names runs on) where it names the delivery's archive.
ExtractResult BuiltFor(const ScriptDelivery& delivery, const std::string& archive,
                       const std::string& target) {
    const ExtractResult& built = delivery.built;
    ExtractResult out = built;
    const std::string folder = WithoutTrailingSeparator(target);
    std::vector<std::string> words = platform::SplitCommandWords(built.Cmd, false);
    const bool sevenZip = built.ToolLabel == "un7z" || built.ToolLabel == "7z";
    for (std::string& word : words)
        word = word == delivery.archive ? archive
                                        : AtTarget(word, folder, sevenZip, &out.WorkingFolder);
    out.Cmd = script_steps::QuotedCommand(words);
    out.OutDir = AtTarget(built.OutDir, folder);
    out.JobId = MakeJobId(built.backendKey);
    out.OperationWord = "extract";
    return out;
}

// The flags of a delivery and the values written as they are, by their words.
std::vector<std::pair<const char*, bool*>> FlagsOf(ScriptDelivery& delivery) {
    ExtractJobOptions& options = delivery.options;
    ExtractResult& built = delivery.built;
    return {{kNewFolder, &options.newFolderPerArchive},
            {kNamesNewFolder, &delivery.namesNewFolder},
            {kLoneItemUp, &options.removeRedundantFolder},
            {kWithoutPaths, &options.withoutPaths},
            {kInnerTar, &options.innerTar},
            {kAllRevisions, &delivery.zpaqAllRevisions},
            {kStagesTar, &built.StagesInnerTar},
            {kOneFile, &built.WritesOneFile},
            {kMoreThanAsked, &built.WritesMoreThanAsked},
            {kUnderTarget, &built.NamesUnderTarget},
            {kTargetChain, &built.CollapsesTargetChain},
            {kAbsolute, &built.RestoresAbsolutePaths},
            {kReplaces, &built.ReplacesExisting},
            {kAskedKnown, &built.Asked.known},
            {kAskedFlat, &built.Asked.flat},
            {kAskedByName, &built.Asked.byName}};
}

std::vector<std::pair<const char*, std::string*>> ValuesOf(ScriptDelivery& delivery) {
    ToolLocations& tools = delivery.options.tools;
    ExtractResult& built = delivery.built;
    return {{kArchive, &delivery.archive},    {kOutput, &delivery.output},
            {kBinFolder, &tools.BinFolder},   {kProgramFolder, &tools.ProgramFolder},
            {kAlias7z, &tools.SevenZipAlias}, {kToolLabel, &built.ToolLabel},
            {kBackend, &built.backendKey},    {kWritten, &built.OutDir}};
}

// The folders of folder that are not there, the deepest first: those a run makes for it.
std::vector<std::string> FoldersNotThere(const std::string& folder) {
    std::vector<std::string> missing;
    std::error_code error;
    for (std::string path = WithoutTrailingSeparator(folder);
         path.size() > 1 &&
         !std::filesystem::exists(std::filesystem::symlink_status(path, error)) &&
         error == std::errc::no_such_file_or_directory;
         path = WithoutTrailingSeparator(PathBeforeDelimiter(path)))
        missing.push_back(path);
    return missing;
}

} // namespace

std::string DeliveryLine(const std::string& program, const ScriptDelivery& delivery) {
    std::string line = QuoteForCommandLine(program) + " " + kScriptDeliverySwitch;
    for (const std::string& argument : DeliveryArguments(delivery)) {
        if (argument == kCommand) break;
        line += " " + script_steps::OwnLineWord(argument);
    }
    return line + " " + kCommand + " " + delivery.built.Cmd;
}

bool IsDeliveryTargetWord(const std::string& word) {
    return script_steps::IsMarkedWord(word, kDeliveryTarget);
}

std::vector<std::string> DeliveryArguments(const ScriptDelivery& delivery) {
    ScriptDelivery copy = delivery;
    std::vector<std::string> words;
    for (const auto& [key, value] : ValuesOf(copy))
        words.push_back(Pair(key, *value));
    words.push_back(Pair(kNaming, std::to_string(NamingSetting(delivery.options.policy))));
    words.push_back(Pair(kSystem7z, std::to_string(delivery.options.tools.UseSystem7z)));
    for (const auto& [key, set] : FlagsOf(copy))
        if (*set) words.push_back(key);
    for (const std::string& entry : delivery.built.Asked.paths)
        words.push_back(Pair(kAskedEntry, entry));
    words.push_back(kCommand);
    for (std::string& word : platform::SplitCommandWords(delivery.built.Cmd, false))
        words.push_back(std::move(word));
    return words;
}

bool ParseDeliveryArguments(const std::vector<std::string>& arguments, ScriptDelivery& delivery,
                            std::string& why) {
    delivery = {};
    ExtractJobOptions& options = delivery.options;
    ExtractResult& built = delivery.built;
    options.sameLayoutForEveryTool = true;
    options.innerTar = false;
    std::map<std::string, bool*> flags;
    for (const auto& [key, field] : FlagsOf(delivery))
        flags[key] = field;
    std::map<std::string, std::string*> values;
    for (const auto& [key, field] : ValuesOf(delivery))
        values[key] = field;
    bool named = false;
    size_t at = 0;
    for (; at < arguments.size() && arguments[at] != kCommand; ++at) {
        const std::string& word = arguments[at];
        const size_t equals = word.find('=');
        const std::string key = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (equals == std::string::npos && flags.count(key)) {
            *flags[key] = true;
        } else if (equals != std::string::npos && values.count(key)) {
            *values[key] = value;
        } else if (equals != std::string::npos && key == kAskedEntry) {
            built.Asked.paths.push_back(value);
        } else if (equals != std::string::npos && (key == kNaming || key == kSystem7z) &&
                   value.size() == 1 && value[0] >= '0' && value[0] <= '3') {
            if (key == kNaming) {
                options.policy = OverwritePolicyFromSetting(value[0] - '0');
                named = true;
            } else {
                options.tools.UseSystem7z = value[0] - '0';
            }
        } else {
            why = "not a word of a script's delivery: " + word;
            return false;
        }
    }
    std::vector<std::string> command(arguments.begin() + long(std::min(at + 1, arguments.size())),
                                     arguments.end());
    if (at == arguments.size() || command.empty() || delivery.archive.empty() ||
        delivery.output.empty() || !named) {
        why = "a script's delivery names its archive, its output folder, its Naming and the "
              "command after \"--\"";
        return false;
    }
    built.Cmd = script_steps::QuotedCommand(command);
    built.OperationWord = "extract";
    return true;
}

DeliveryOutcome RunScriptDelivery(const ScriptDelivery& delivery, ExtractJobHooks hooks) {
    DeliveryOutcome outcome;
    hooks.build = [&delivery](const std::string& archive, const std::string& staging,
                              ExtractResult& built) {
        std::string target = staging;
        // The archive's new folder takes the first name free where its items go, as OK's
        // builders name it; a tool that makes a folder of its own is given it by the road.
        if (delivery.namesNewFolder)
            if (const std::string name = ExtractionFolderName(delivery.archive); !name.empty())
                target = FreeExtractionFolder(staging, name);
        built = BuiltFor(delivery, archive, target);
        // A tool that writes one file makes no folder for it.
        if (built.WritesOneFile) {
            std::error_code ignored;
            std::filesystem::create_directories(PathBeforeDelimiter(built.OutDir), ignored);
        }
        return 0;
    };
    const ToolLocations tools = delivery.options.tools;
    const std::function<void(int)> waitEvents = hooks.waitEvents;
    const WorkAwayFromWindow away{hooks.awayFromWindow, hooks.onWindow};
    const std::function<bool()> stop = hooks.stopRequested;
    hooks.run = [&outcome, tools, waitEvents, away, stop](const ExtractResult& built,
                                                          const ToolRunView& view) {
        ToolRun run = RunBuiltCommandLeavingOut(built, view.archive, tools, waitEvents, away, stop);
        outcome.runs.push_back(run);
        return run;
    };
    // The names of a tool that trusts them are checked as OK's run checks them, on the private
    // copy it then runs on.
    hooks.checkInputs = {};
    if (TrustsEntryNames(delivery.built))
        hooks.checkInputs = [&delivery](const std::string& archive) {
            ExtractInputs in;
            in.archive = archive;
            in.backendKey = delivery.built.backendKey;
            in.tools = delivery.options.tools;
            in.zpaqAllRevisions = delivery.zpaqAllRevisions;
            in.scriptPageShown = true;
            return in;
        };
    hooks.detectEncryption = {};
    hooks.confirmAbsolute = {};
    const std::vector<std::string> made = FoldersNotThere(delivery.output);
    outcome.job = RunExtractJobItems({delivery.archive}, delivery.output, delivery.options, hooks);
    // A command edited to write somewhere else leaves the run's folder empty: a run that brought
    // nothing in did not deliver, whatever its tool said.
    if (!outcome.job.archives.empty()) {
        ArchiveOutcome& archive = outcome.job.archives.front();
        const MoveReport& moved = archive.moved;
        if (archive.succeeded && moved.moved.empty() && moved.skipped.empty() &&
            moved.failed.empty()) {
            if (hooks.warn)
                hooks.warn("Not extracted, nothing reached the output folder " + delivery.output +
                           ": the command after \"--\" wrote nothing into the run's own folder "
                           "(" +
                           delivery.archive + ")");
            archive.succeeded = false;
            archive.exitCode = 2;
            ++outcome.job.TaskErrorCount;
            outcome.job.TaskFailed = 1;
        }
        // A run that failed and brought nothing in leaves no empty output folder of its own
        // making to tell of an extraction that did not happen.
        if (!archive.succeeded && moved.moved.empty() && moved.skipped.empty() &&
            moved.failed.empty())
            for (const std::string& folder : made)
                if (!platform::RemoveEmptyFolder(folder)) break;
    }
    return outcome;
}

} // namespace extract
