#include "extract/ExtractJob.h"

#include "extract/AbsoluteRestore.h"
#include "extract/ArchiveCopy.h"
#include "extract/ChosenEntries.h"
#include "extract/ExtractCommon.h"
#include "extract/ExtractDispatch.h"
#include "extract/ExtractionFolders.h"
#include "extract/StagedTar.h"
#include "extract/TarReading.h"
#include "extract/TargetChain.h"
#include "extract/UnfinishedEntries.h"
#include "extract/ZpaqFragments.h"
#include "i18n/LanguageTexts.h"
#include "listing/LineSplitter.h"
#include "listing/ListingRunner.h"
#include "listing/OpenErrors.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "platform/FileSystem.h"
#include "platform/FileTransfer.h"
#include "platform/MachineReadings.h"
#include "platform/StartQuestion.h"
#include "util/ArchiveTypes.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/PathTextHelpers.h"
#include "util/ProcessLaunch.h"
#include "util/ToolErrorLines.h"
#include "util/ToolResolver.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace extract {

namespace {

constexpr int kTextKeyKeptFromZpaq = 1277;

std::string TextOf(const std::function<std::string(int)>& text, int number) {
    if (text) {
        std::string value = text(number);
        if (!value.empty()) return value;
    }
    return std::string(DefaultEnglishText(number));
}

void WarnOf(const ExtractJobHooks& hooks, const std::string& message) {
    if (hooks.warn) hooks.warn(message);
}

bool LstatPath(const std::string& path, struct stat& info) {
    std::string plain = path;
    while (plain.size() > 1 && plain.back() == '/')
        plain.pop_back();
    return ::lstat(plain.c_str(), &info) == 0;
}

bool IsRealFolder(const std::string& path) {
    struct stat info {};
    return LstatPath(path, info) && S_ISDIR(info.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return LstatPath(path, info) && S_ISREG(info.st_mode);
}

bool Exists(const std::string& path) {
    struct stat info {};
    return LstatPath(path, info);
}

// The only item of a folder, "" when it holds none or several.
std::string SingleItemOf(const std::string& folder) {
    std::string found;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return found;
    int count = 0;
    while (dirent* entry = ::readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (++count > 1) break;
        found = name;
    }
    ::closedir(dir);
    return count == 1 ? found : std::string();
}

// Every component of relative below base is a real folder (no link on the way).
bool IsRealFolderBelow(const std::string& base, const std::string& relative) {
    std::string path = base;
    size_t start = 0;
    while (start < relative.size()) {
        size_t end = relative.find('/', start);
        if (end == std::string::npos) end = relative.size();
        path += relative.substr(start, end - start) + "/";
        if (!IsRealFolder(path)) return false;
        start = end + 1;
    }
    return true;
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}

// The folder the tool wrote into: its output folder inside the staging folder, else the staging
// folder itself (a single-stream tool names its output file).
std::string ToolFolderOf(const ExtractResult& built, const std::string& staging) {
    std::string folder = built.OutDir;
    if (folder.empty() || !StartsWith(folder, staging)) return staging;
    if (!IsRealFolder(folder)) folder = PathBeforeDelimiter(folder);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return StartsWith(folder, staging) && IsRealFolder(folder) ? folder : staging;
}

// The folder the task names: where the tool's output folder lands in the output folder, when it
// is there already as a folder, else the output folder.
std::string ShownOutput(const ExtractResult& built, const std::string& staging,
                        const std::string& output) {
    if (!StartsWith(built.OutDir, staging) || built.OutDir.size() == staging.size()) return output;
    std::string relative = built.OutDir.substr(staging.size());
    if (relative.back() != '/') relative += '/';
    return IsRealFolderBelow(output, relative) ? output + relative : output;
}

// The TAR a first tool wrote into folder (name.tar.7z and the like): the archive's name without
// its short extension, else the folder's one item; "" when it is no TAR. A compressed TAR's
// stream is its TAR under either name 7-Zip gives it ("x.tbz2" gives "x.tar", "x.tb2" gives
// "x"). A file the user already had in the output folder is never looked at.
std::string WrittenTar(const std::string& archive, const std::string& folder) {
    if (const std::string inner = CompressedTarInnerName(archive); !inner.empty())
        for (const std::string& name : {inner, inner.substr(0, inner.size() - 4)})
            if (IsRegularFile(folder + name)) return folder + name;
    std::string tar = folder + WithoutShortExtension(NameAfterDelimiter(archive));
    if (!IsRegularFile(tar)) {
        const std::string single = SingleItemOf(folder);
        if (single.empty()) return "";
        tar = folder + single;
    }
    return LowerExtension(tar) == ".tar" && IsRegularFile(tar) ? tar : "";
}

// Whether the run writes every file of its archive below its target folder: not one item of a
// preview, nor files put back at their absolute paths.
bool WholeBelowTarget(const ExtractResult& built) {
    return built.Asked.known && built.Asked.paths.empty();
}

// What the check before a tool that trusts entry names found.
struct NameCheck {
    EntryCheck check = EntryCheck::NotNeeded;
    bool stopped = false; // the user's Stop ended the copy or the listing
    std::vector<ListedEntry> entries;
    std::string words; // what the listing tool said when it failed
    // What the files take on the staging folder's disk, where that can be told before the run.
    std::optional<uint64_t> bytesOnDisk;
};

// What the files of the zpaq archive at copy take on the staging folder's disk: the archive's
// own fragment table, and zpaq's listing of the fragments of each entry (started on the window's
// thread, as the check listing is). None where either cannot be read (an encrypted archive):
// then only the run itself can tell.
std::optional<uint64_t> ZpaqBytesOnDisk(const std::string& copy,
                                        const std::vector<ListedEntry>& entries,
                                        const std::string& staging, const ExtractJobHooks& hooks,
                                        const ExtractResult& built, const std::atomic<bool>& stop) {
    const std::optional<ZpaqFragmentTable> table = ReadZpaqFragmentTable(copy);
    const int64_t blockBytes = platform::ReadFileSystemSpace(staging).blockBytes;
    if (!table || blockBytes <= 0 || stop) return std::nullopt;
    platform::ChildProcess child;
    EntryCheck started = EntryCheck::NotNeeded;
    StepOnWindow(hooks.onWindow, [&] {
        started = StartEntryListing(hooks.checkInputs(copy), built, child, "-summary -1");
    });
    if (started != EntryCheck::Listed || !child.Started()) return std::nullopt;
    std::string output, errors;
    if (ReadListingToEnd(child, stop, output, errors) != 0) return std::nullopt;
    const std::optional<std::vector<std::string>> numbers = ZpaqFragmentNumbers(output, entries);
    if (!numbers) return std::nullopt;
    return ZpaqFileBytesOnDisk(entries, *numbers, *table, uint64_t(blockBytes));
}

// The archive's private copy, made and listed away from the window's thread; the command is
// built again on that copy, and the listing started, on the window's thread.
NameCheck CheckEntryNames(const std::string& archive, const std::string& output,
                          const std::string& staging, const std::string& workFolder,
                          const ExtractJobHooks& hooks, ArchiveCopy& copy, ExtractResult& built) {
    NameCheck result;
    std::atomic<bool> stop{false};
    auto work = [&] {
        MakeArchiveCopy(archive, output, workFolder, stop, copy);
        if (copy.path.empty() || stop) return;
        platform::ChildProcess child;
        StepOnWindow(hooks.onWindow, [&] {
            built = {};
            if (hooks.build(copy.path, staging, built) == 0)
                result.check = StartEntryListing(hooks.checkInputs(copy.path), built, child);
        });
        if (result.check != EntryCheck::Listed) return;
        FinishEntryListing(child, stop, result.entries, &result.words);
        // Only the room of a whole archive's files is looked at; a listing that is refused, or
        // could not be read, goes no further.
        const NamePlacement placement =
            built.NamesUnderTarget ? NamePlacement::UnderTarget : NamePlacement::AsGiven;
        if (WholeBelowTarget(built) && !FirstUnsafeEntry(result.entries, placement))
            result.bytesOnDisk =
                ZpaqBytesOnDisk(copy.path, result.entries, staging, hooks, built, stop);
    };
    if (hooks.awayFromWindow)
        hooks.awayFromWindow(CheckingEntriesOf(archive), stop, work);
    else
        work();
    result.stopped = stop;
    return result;
}

// What the files of an archive take beyond the free room beside the staging folder (the private
// copy of the archive, when it lies there, has taken its own already), as the reason of a
// refusal; "" when they fit, or what they take or the room cannot be told.
std::string LackOfRoom(const std::optional<uint64_t>& needed, const std::string& staging) {
    const int64_t free = platform::ReadFileSystemSpace(staging).freeBytes;
    if (!needed || free < 0 || *needed <= uint64_t(free)) return "";
    return "its files take " + std::to_string(*needed) + " bytes: " + std::to_string(free) +
           " bytes free in the output folder";
}

// Why an output folder could not be had, in the system's words.
std::string OutputFolderProblem(const std::string& folder) {
    const std::string problem = FolderProblem(folder, true);
    return problem.empty() ? std::strerror(ENOENT) : problem;
}

// What is said of an archive whose output folder could not be made or written.
std::string OutputFolderText(const std::string& archive, const std::string& folder,
                             const std::string& problem) {
    return "Not extracted, its output folder cannot be made or written: " + archive + " (" +
           folder + (problem.empty() ? "" : ": " + problem) + ")";
}

// The links the staging walk took out, named.
std::string RemovedLinksText(const ArchiveOutcome& outcome) {
    constexpr size_t kNamedLinks = 10;
    return "Not extracted, links that lead outside the output folder: " +
           FirstNamesThenCount(outcome.removedLinks, kNamedLinks);
}

// The links the staging walk took out (one leading outside the output folder, or to nothing
// extracted with it) are no part of what was asked: the archive did not come out whole.
void ReportRemovedLinks(const ExtractJobHooks& hooks, ArchiveOutcome& outcome) {
    if (outcome.removedLinks.empty()) return;
    WarnOf(hooks, RemovedLinksText(outcome) + " (" + outcome.archive + ")");
    outcome.succeeded = false;
    if (outcome.exitCode == 0) outcome.exitCode = 2;
}

// Up to ten items, each with the reason the mover gave, after head; then how many more.
std::string NamedWithReasons(const std::string& head, const MoveReport& report,
                             const std::string& archive) {
    constexpr size_t kNamed = 10;
    std::string text;
    for (size_t i = 0; i < report.failed.size() && i < kNamed; ++i) {
        const std::string& item = report.failed[i];
        const auto reason = report.reasons.find(item);
        text += (i == 0 ? "" : "\r\n") + head + " " + item +
                (reason == report.reasons.end() ? "" : ": " + reason->second);
    }
    if (report.failed.size() > kNamed)
        text += "\r\n" + head + " " + std::to_string(report.failed.size() - kNamed) + " more";
    return text + " (" + archive + ")";
}

// What the mover could not bring into the output folder is named, and the archive did not come
// out whole.
void ReportMoveFailures(const ExtractJobHooks& hooks, ArchiveOutcome& outcome) {
    if (outcome.moved.failed.empty()) return;
    WarnOf(hooks, NamedWithReasons("Not extracted:", outcome.moved, outcome.archive));
    if (outcome.exitCode == 0) outcome.exitCode = 2;
}

// What of an archive did not go back to its absolute paths, and why.
void ReportAbsoluteRestore(const ExtractJobHooks& hooks, const std::string& archive,
                           const AbsoluteRestore& restore) {
    constexpr size_t kNamed = 10;
    if (!restore.keptInOutput.empty())
        WarnOf(hooks, "Extracted into the output folder, not to their absolute paths, as the "
                      "archive also holds names below them without one: " +
                          FirstNamesThenCount(restore.keptInOutput, kNamed) + " (" + archive + ")");
    if (!restore.moved.failed.empty())
        WarnOf(hooks,
               NamedWithReasons("Not written to their absolute paths:", restore.moved, archive));
}

// Why an archive's entry names could not be checked, in the listing tool's words when it said
// why: a wrong key, damage, or another reason.
std::string UncheckedNamesText(const std::string& archive, const std::string& copyReason,
                               const std::string& words) {
    std::string text;
    switch (ClassifyToolFailure(words, archive)) {
    case ToolFailure::Password:
        text = kWrongPasswordText + archive;
        break;
    case ToolFailure::Damage:
        text = "Not extracted, the archive is damaged or incomplete: " + archive;
        break;
    case ToolFailure::Other:
        text = "Not extracted, its entry names could not be checked: " + archive;
    }
    if (!copyReason.empty()) text += " (" + copyReason + ")";
    return words.empty() ? text : text + "\r\n\r\n" + words;
}

// The Kiv engine, and zpaq with relative paths, write below a folder named after the archive.
bool ToolMakesOwnFolder(const ExtractResult& built) {
    return built.ToolLabel == "unzpaq" || built.ToolLabel == "unkiv";
}

// Same-archive files that meet on one name when paths are dropped: as the policy treats a taken
// name in the output folder ("ask" was answered by overwriting in the staging folder).
FlatClash FlatClashOf(OverwritePolicy policy) {
    switch (policy) {
    case OverwritePolicy::Skip:
        return FlatClash::KeepFirst;
    case OverwritePolicy::Overwrite:
    case OverwritePolicy::Ask:
        return FlatClash::Replace;
    default:
        return FlatClash::Number;
    }
}

// The tool's own folder, renamed inside the staging folder when the output folder holds its name
// already: a new folder never merges into one the user has (as 7z's new folder never does).
std::string FreeOwnFolder(const std::string& toolFolder, const std::string& staging,
                          const std::string& output) {
    const std::string name = NameAfterDelimiter(WithoutTrailingSeparator(toolFolder));
    if (name.empty() || !Exists(output + name)) return toolFolder;
    const std::string free = FreeExtractionFolder(staging, name);
    if (platform::RenameNoReplace(WithoutTrailingSeparator(toolFolder),
                                  WithoutTrailingSeparator(free)) != platform::TransferResult::Done)
        return toolFolder;
    return free;
}

} // namespace

void StepOnWindow(const OnWindow& onWindow, const std::function<void()>& step) {
    if (onWindow)
        onWindow(step);
    else
        step();
}

std::string CheckingEntriesOf(const std::string& archive) {
    return "Checking the entries of " + NameAfterDelimiter(archive);
}

bool TrustsEntryNames(const ExtractResult& built) {
    return built.ToolLabel == "unzpaq";
}

void ClearPendingTwoStepExtraction(ExtractJobState& job) {
    job.TwoStepActive = false;
    job.ForceTwoStep = false;
    job.TwoStepDestination.clear();
    job.TwoStepSubPath.clear();
}

bool NormalizeTwoStepSubPath(const std::string& text, std::string& normalized) {
    normalized.clear();
    if (text.empty() || text == "*") return true;
    if (text[0] == '/' || text[0] == '\\') return false;
    if (text.size() >= 2 && text[1] == ':' && std::isalpha(static_cast<unsigned char>(text[0])))
        return false;
    if (text.find_first_of(std::string("\0\r\n", 3)) != std::string::npos) return false;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find_first_of("/\\", start);
        if (end == std::string::npos) end = text.size();
        std::string part = text.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".") continue;
        if (part == ".." || part == "*") return false;
        normalized += part + "/";
    }
    return true;
}

std::string PrepareOutputFolder(const std::string& folder) {
    if (folder.empty()) return "";
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    std::filesystem::path resolved = std::filesystem::canonical(folder, error);
    if (error || !std::filesystem::is_directory(resolved, error)) return "";
    std::string path = resolved.string();
    if (path.empty() || path.back() != '/') path += '/';
    return path;
}

int RunEndCode(const ArchiveOutcome& outcome) {
    if (outcome.succeeded) return 0;
    if (outcome.exitCode == platform::kExitStoppedByUser) return outcome.exitCode;
    return outcome.FailureCode() > 0 ? outcome.FailureCode() : 2;
}

std::vector<std::string> DeliveryLines(const ArchiveOutcome& outcome) {
    std::vector<std::string> lines;
    if (!outcome.removedLinks.empty()) lines.push_back(RemovedLinksText(outcome));
    for (const std::string& item : outcome.moved.failed) {
        const auto reason = outcome.moved.reasons.find(item);
        lines.push_back("Not extracted: " + item +
                        (reason == outcome.moved.reasons.end() ? "" : ": " + reason->second));
    }
    return lines;
}

namespace {

// An archive's steps: its tool (and inner TAR stage) into the staging folder, then what they
// wrote checked and brought into the output folder.
ArchiveOutcome ExtractArchiveSteps(const std::string& archive, const std::string& outputFolder,
                                   const ExtractJobOptions& options, const ExtractJobHooks& hooks) {
    // The check listing and the extraction are one task: a question their start raises is
    // asked once.
    const platform::StartQuestionTask task;
    ArchiveOutcome outcome;
    outcome.archive = archive;
    if (const std::string refusal = RefusalOfNonArchiveFile(archive); !refusal.empty()) {
        WarnOf(hooks, refusal);
        outcome.exitCode = 2;
        return outcome;
    }
    // An archive moved or deleted since it was chosen (a saved script run later) is said as
    // such, not in the tool's words of a failure.
    if (struct stat info{}; ::stat(archive.c_str(), &info) != 0 && errno == ENOENT) {
        WarnOf(hooks, "Not extracted, the archive is not there: " + archive + " (" +
                          std::strerror(ENOENT) + ")");
        outcome.exitCode = 2;
        return outcome;
    }
    const std::string output = PrepareOutputFolder(outputFolder);
    std::string subPath;
    if (options.twoStep && !NormalizeTwoStepSubPath(options.twoStepSubPath, subPath)) {
        WarnOf(hooks, TextOf(hooks.text, kTextInvalidEntryName) + " " + options.twoStepSubPath);
        outcome.refusedEntry = options.twoStepSubPath;
        return outcome;
    }
    if (output.empty()) {
        WarnOf(hooks, OutputFolderText(archive, outputFolder, OutputFolderProblem(outputFolder)));
        return outcome;
    }
    StagingFolder staging(output);
    if (!staging.valid()) {
        WarnOf(hooks, OutputFolderText(archive, output, staging.problem()));
        return outcome;
    }
    // Reached through its handle from here on: another user's rename of it changes nothing.
    const std::string& stage = staging.heldPath();

    ExtractResult built;
    if (!hooks.build || hooks.build(archive, stage, built) != 0) {
        outcome.skipped = true;
        return outcome;
    }
    // What was chosen, where the tool's filter reaches more (read before a two-step extraction
    // narrows what is asked).
    const std::vector<std::string> chosen =
        built.WritesMoreThanAsked ? built.Asked.paths : std::vector<std::string>{};
    // A tool that trusts entry names runs on a private copy of the archive, the very bytes its
    // check read: no other archive can be put in its place between the check and the run.
    ArchiveCopy copy;
    // The names the check read; none known: every lone folder counts as the target's own.
    std::optional<std::vector<std::string>> checkedNames;
    if (hooks.checkInputs && TrustsEntryNames(built)) {
        NameCheck named =
            CheckEntryNames(archive, output, stage, options.workFolder, hooks, copy, built);
        if (named.stopped) {
            outcome.exitCode = platform::kExitStoppedByUser;
            return outcome;
        }
        if (named.check == EntryCheck::StoppedByUser) {
            // The user kept the key off zpaq's command line: the extraction, which needs it
            // too, is not started either.
            WarnOf(hooks, TextOf(hooks.text, kTextKeyKeptFromZpaq) + " " + archive);
            outcome.exitCode = platform::kExitStoppedByUser;
            return outcome;
        }
        if (named.check != EntryCheck::Listed) named.entries.push_back({});
        const NamePlacement placement =
            built.NamesUnderTarget ? NamePlacement::UnderTarget : NamePlacement::AsGiven;
        if (const std::optional<std::string> refused = FirstUnsafeEntry(named.entries, placement)) {
            // An entry without a name stands for a listing that could not be read.
            WarnOf(hooks, refused->empty()
                              ? UncheckedNamesText(archive, copy.reason, named.words)
                              : TextOf(hooks.text, kTextInvalidEntryName) + " " + *refused);
            outcome.refusedEntry = refused->empty() ? archive : *refused;
            return outcome;
        }
        // zpaq writes a file's blocks from several threads at their offsets and ends well when
        // a write fails: a disk without room for the files of a whole archive is said before it
        // runs, where what they take can be told (zpaq seeks past their runs of zeros).
        if (const std::string lack = LackOfRoom(named.bytesOnDisk, stage); !lack.empty()) {
            WarnOf(hooks, "Not extracted, no room for its files: " + archive + " (" + lack + ")");
            return outcome;
        }
        checkedNames.emplace();
        for (const ListedEntry& entry : named.entries)
            if (!entry.deleted) checkedNames->push_back(entry.name);
    }
    // Nothing is written outside the output folder before the user has seen where.
    bool restoreAbsolute =
        built.RestoresAbsolutePaths && checkedNames && !options.withoutPaths && !options.twoStep;
    bool keptInside = false;
    if (restoreAbsolute) {
        const std::vector<std::string> folders = AbsoluteFoldersWritten(*checkedNames);
        const AbsoluteAnswer answer = folders.empty()         ? AbsoluteAnswer::WriteThere
                                      : hooks.confirmAbsolute ? hooks.confirmAbsolute(folders)
                                                              : AbsoluteAnswer::KeepInside;
        if (answer == AbsoluteAnswer::Cancel) {
            outcome.exitCode = platform::kExitStoppedByUser;
            return outcome;
        }
        restoreAbsolute = answer == AbsoluteAnswer::WriteThere;
        keptInside = !restoreAbsolute;
    }
    // A two-step extraction asks only for what lies below its entry folder.
    if (options.twoStep && !subPath.empty()) {
        const bool wholeAtTop = built.Asked.known && built.Asked.paths.empty() &&
                                !built.Asked.flat && WithTrailingSeparator(built.OutDir) == stage;
        built.Asked = {wholeAtTop, false, {subPath}};
    }
    const ToolRunView view{archive, ShownOutput(built, stage, output)};
    // A compressed TAR's TAR is read as its plain TAR file is (TarReading.h).
    const bool staged = built.StagesInnerTar && options.innerTar;
    std::string toolFolder;
    if (staged) {
        toolFolder = StagedTarDestination(built, stage);
        const CompressedTarReading reading = ReadCompressedTar(
            archive, built, toolFolder, stage, output, view, options, hooks, outcome.failedEntries);
        outcome.exitCode = reading.stopped ? platform::kExitStoppedByUser : reading.exitCode;
        if (reading.stopped) return outcome;
        if (!chosen.empty()) KeepOnlyChosenEntries(toolFolder, chosen);
        // A tool that failed failed the archive; its TAR stage is judged only on a whole TAR.
        if (outcome.exitCode == 0) {
            outcome.untarState = reading.stage.state;
            outcome.untarExitCode = reading.stage.exitCode;
        }
    } else {
        // A tool that runs inside its output folder (7z, when that folder's name holds "*") can
        // only start there once it exists; below the private staging folder it is ours to make.
        if (!built.WorkingFolder.empty() &&
            StartsWith(WithTrailingSeparator(built.WorkingFolder), stage)) {
            std::error_code ignored;
            std::filesystem::create_directories(built.WorkingFolder, ignored);
        }
        const ToolRun run = hooks.run ? hooks.run(built, view) : ToolRun{};
        outcome.exitCode = run.exitCode;
        // A stop by the user takes nothing in; a tool that failed leaves out what it named.
        if (outcome.exitCode == platform::kExitStoppedByUser) return outcome;
        toolFolder = ToolFolderOf(built, stage);
        outcome.failedEntries = RemoveFailedEntries(toolFolder, run.failedEntries);
        if (!chosen.empty()) KeepOnlyChosenEntries(toolFolder, chosen);
        // Only the folders of the path the archive was made from go, never one the user
        // archived; absolute names kept below the output folder land as a one-shot extraction
        // puts them.
        if (built.CollapsesTargetChain || keptInside)
            CollapseLoneTopFolder(toolFolder,
                                  checkedNames ? ImpliedTopFolders(*checkedNames) : SIZE_MAX);
        // The TAR a first tool wrote goes into a stage of its own, where no entry of it that 7z
        // writes can take the TAR's name (and be deleted as the TAR afterwards).
        std::optional<TarStage> tarStage;
        std::string tar;
        if (outcome.exitCode == 0 && options.innerTar) {
            if (const std::string written = WrittenTar(archive, toolFolder); !written.empty()) {
                const std::string inner = CompressedTarInnerName(archive);
                tarStage.emplace(output, inner.empty() ? NameAfterDelimiter(written) : inner);
                tar = tarStage->valid() && platform::RenameNoReplace(written, tarStage->file()) ==
                                               platform::TransferResult::Done
                          ? tarStage->file()
                          : written;
            }
        }
        if (!tar.empty()) {
            // 7z makes its output folder (the archive's new folder) as the plain TAR's run does.
            const InnerTarStage stage =
                RunInnerTarStage(tar, toolFolder, view, options, hooks, outcome.failedEntries);
            outcome.untarState = stage.state;
            outcome.untarExitCode = stage.exitCode;
            if (stage.stopped) return outcome;
        }
    }
    // Without paths every file comes to the top, whichever tool wrote it, TAR inside or not.
    if (options.withoutPaths) FlattenTree(toolFolder, FlatClashOf(options.policy));
    const bool toolSucceeded = outcome.exitCode == 0 && outcome.untarState == 0;
    // A tool told to overwrite existing files has the mover replace them.
    const OverwritePolicy policy =
        built.ReplacesExisting ? OverwritePolicy::Overwrite : options.policy;
    MoveReport restored;
    if (restoreAbsolute) {
        AbsoluteRestore absolute =
            RestoreAbsoluteEntries(toolFolder, *checkedNames, policy, hooks.ask);
        outcome.removedLinks = std::move(absolute.removedLinks);
        ReportAbsoluteRestore(hooks, archive, absolute);
        if (!absolute.moved.failed.empty() && outcome.exitCode == 0) outcome.exitCode = 2;
        restored = std::move(absolute.moved);
        // An archive of absolute names alone leaves nothing for the output folder.
        std::error_code error;
        if (std::filesystem::is_empty(toolFolder, error) && !error) {
            outcome.moved = std::move(restored);
            outcome.destination = output;
            outcome.succeeded = toolSucceeded && outcome.moved.failed.empty();
            return outcome;
        }
    }
    // A tool that writes below a folder of its own (the Kiv engine, zpaq) lands as 7z does: its
    // entries straight in, or that folder as the archive's new folder, under a name still free.
    const bool ownFolder = options.sameLayoutForEveryTool && ToolMakesOwnFolder(built) &&
                           toolFolder != stage && !options.twoStep;
    if (ownFolder && options.newFolderPerArchive && !options.entriesOnly)
        toolFolder = FreeOwnFolder(toolFolder, stage, output);

    std::string source = stage;
    std::string destination = output;
    if (options.twoStep) {
        if (!subPath.empty() && !IsRealFolderBelow(source, subPath)) {
            outcome.succeeded = toolSucceeded; // nothing under that folder: nothing to bring in
            outcome.destination = destination;
            return outcome;
        }
        source += subPath;
    } else if (options.entriesOnly || (ownFolder && !options.newFolderPerArchive)) {
        source = toolFolder;
    } else if (options.removeRedundantFolder &&
               (options.newFolderPerArchive ||
                (!options.sameLayoutForEveryTool && ToolMakesOwnFolder(built)))) {
        // The archive's own folder holds one item: that item goes up, unless its name is taken.
        std::string own = SingleItemOf(source);
        if (!own.empty() && IsRealFolder(source + own)) {
            std::string item = SingleItemOf(source + own);
            if (!item.empty() && !Exists(output + item)) source += own + "/";
        }
    }
    // Links are judged where they land: what moves, below the folder it moves into.
    for (std::string& link : RemoveEscapingItems(source, destination))
        outcome.removedLinks.push_back(std::move(link));
    outcome.moved = MoveStagedItems(source, destination, policy, hooks.ask);
    ReportMoveFailures(hooks, outcome);
    if (const std::string displaced = staging.DisplacedWords(); !displaced.empty())
        WarnOf(hooks, displaced + " (" + archive + ")");
    for (auto [all, restoredPart] : {std::pair{&outcome.moved.moved, &restored.moved},
                                     std::pair{&outcome.moved.skipped, &restored.skipped},
                                     std::pair{&outcome.moved.failed, &restored.failed}})
        all->insert(all->end(), restoredPart->begin(), restoredPart->end());
    outcome.destination = destination;
    outcome.succeeded = toolSucceeded && outcome.moved.failed.empty();
    return outcome;
}

void EndArchive(const ExtractJobHooks& hooks, const ArchiveOutcome& outcome) {
    if (hooks.archiveEnded) hooks.archiveEnded(outcome);
}

} // namespace

ArchiveOutcome ExtractArchiveStaged(const std::string& archive, const std::string& outputFolder,
                                    const ExtractJobOptions& options,
                                    const ExtractJobHooks& hooks) {
    ArchiveOutcome outcome = ExtractArchiveSteps(archive, outputFolder, options, hooks);
    EndArchive(hooks, outcome);
    return outcome;
}

ExtractJobResult RunExtractJobItems(const std::vector<std::string>& archives,
                                    const std::string& outputFolder,
                                    const ExtractJobOptions& options,
                                    const ExtractJobHooks& hooks) {
    const platform::StartQuestionTask task;
    ExtractJobResult result;
    // The same folders outside are asked for once a job.
    ExtractJobHooks asking = hooks;
    std::map<std::vector<std::string>, AbsoluteAnswer> answered;
    if (hooks.confirmAbsolute)
        asking.confirmAbsolute = [&answered, &hooks](const std::vector<std::string>& folders) {
            const auto found = answered.find(folders);
            if (found != answered.end()) return found->second;
            const AbsoluteAnswer answer = hooks.confirmAbsolute(folders);
            answered.emplace(folders, answer);
            return answer;
        };
    for (size_t i = 0; i < archives.size(); ++i) {
        if (hooks.stopRequested && hooks.stopRequested()) {
            result.stopped = true;
            break;
        }
        if (hooks.progress) hooks.progress(i, archives.size());
        ArchiveOutcome outcome;
        if (hooks.detectEncryption && hooks.detectEncryption(archives[i]) == 2) {
            outcome.archive = archives[i];
            outcome.skipped = true;
        } else {
            outcome = ExtractArchiveSteps(archives[i], outputFolder, options, asking);
            ReportRemovedLinks(hooks, outcome);
        }
        EndArchive(hooks, outcome);
        if (!outcome.succeeded) {
            ++result.TaskErrorCount;
            result.TaskFailed = outcome.untarState != 0 ? outcome.untarState : 1;
        }
        result.archives.push_back(std::move(outcome));
    }
    if (hooks.progress) hooks.progress(archives.size(), archives.size());
    return result;
}

ToolRun RunBuiltCommand(const ExtractResult& built, const std::function<void(int)>& waitEvents,
                        const std::function<bool()>& stop) {
    ToolRun run;
    if (built.Cmd.empty() || IsUnsafeCommandLine(built.Cmd, 0) != 0) return run;
    platform::ChildProcess child;
    child.output = platform::OutputMode::CaptureMerged;
    child.inputPipe = true;
    child.workingFolder = built.WorkingFolder;
    child.outputFile = built.OutputFile;
    if (!built.FeederCmd.empty()) {
        if (IsUnsafeCommandLine(built.FeederCmd, 0) != 0) return run;
        child.feeder = platform::SplitCommandWords(built.FeederCmd, false);
        child.feederCopyFile = built.FeederCopyFile;
        child.feederCopyRoomKept = built.FeederCopyRoomKept;
        child.feederCopyCheck = built.FeederCopyCheckWords;
        child.feederWatch = built.FeederWatch.see;
        child.feederCopyLeadTaken = built.FeederCopyLeadTaken;
    }
    ProcessOptions options;
    if (LaunchProcess(child, built.Cmd, options) != 0) {
        run.exitCode = child.ExitCode(); // 127, or 255 when the user kept it from starting
        return run;
    }
    child.WriteInput(listing::StdinPayload({built.ArchiverStdinText, false}));
    child.CloseInput();
    // Of the output only the names of failed entries and its last bytes are kept.
    FailedEntryCollector failed;
    const auto keep = [&failed, &run](const std::string& chunk) {
        failed.Append(chunk);
        constexpr size_t kTailBytes = 16384;
        run.outputTail += chunk;
        if (run.outputTail.size() > kTailBytes)
            run.outputTail.erase(0, run.outputTail.size() - kTailBytes);
    };
    // A copy of unknown size in the work folder is stopped before its disk is full.
    std::string watched = built.RoomKept > 0 ? built.OutDir : "";
    while (!watched.empty() && !IsRealFolder(watched))
        watched = PathBeforeDelimiter(WithoutTrailingSeparator(watched));
    int64_t freeLeft = -1;
    std::string chunk;
    while (child.Running()) {
        if (stop && stop()) {
            child.Terminate();
            child.WaitForExit();
            run.exitCode = platform::kExitStoppedByUser;
            return run;
        }
        chunk.clear();
        child.ReadAvailable(chunk);
        keep(chunk);
        if (!watched.empty()) {
            const int64_t free = platform::ReadFileSystemSpace(watched).freeBytes;
            if (free >= 0 && uint64_t(free) < built.RoomKept) {
                freeLeft = free;
                child.Terminate();
                break;
            }
        }
        if (waitEvents)
            waitEvents(20);
        else if (!child.WaitForOutput(100))
            child.WaitForEnd(20);
    }
    chunk.clear();
    run.exitCode = child.WaitForExit(&chunk);
    keep(chunk);
    if (freeLeft >= 0) {
        // Not a stop by the user: the program's own copy had no more room.
        run.exitCode = 2;
        keep("\n" + RoomRunOutWords(watched, freeLeft) + "\n");
        run.failedEntries = {};
        run.feederExitCode = child.FeederExitCode();
        return run;
    }
    run.feederExitCode = child.FeederExitCode();
    run.feederCopy = child.FeederCopyResult();
    if (built.FeederWatch.judge)
        if (const auto verdict = built.FeederWatch.judge(run.exitCode, run.outputTail)) {
            keep(verdict->lines);
            run.exitCode = verdict->exitCode;
        }
    run.failedEntries = failed.Finish();
    const DamageWordsTool tool = built.ToolLabel == "un7z" || built.ToolLabel == "7z"
                                     ? DamageWordsTool::SevenZip
                                 : built.ToolLabel == "unzpaq" ? DamageWordsTool::Zpaq
                                 : (built.ToolLabel == "unzstd" || built.ToolLabel == "unbrotli" ||
                                    built.ToolLabel == "unlzip")
                                     ? DamageWordsTool::Stream
                                     : DamageWordsTool::Other;
    run.exitCode =
        ExitCodeWithDamageWords(run.exitCode, tool, listing::SplitLineViews(run.outputTail));
    if (run.exitCode != 0) run.diskFailure = DiskFailureReason(run.outputTail);
    return run;
}

EntryCheck StartEntryListing(const ExtractInputs& in, const ExtractResult& built,
                             platform::ChildProcess& child, const std::string& switches) {
    if (!TrustsEntryNames(built)) return EntryCheck::NotNeeded;
    ExtractInputs quiet = in;
    quiet.forceConsolePassword = false;
    ExtractResult list;
    if (BuildExtractCommand(quiet, "list", "all", false, list) != 0 ||
        IsUnsafeCommandLine(list.Cmd, 0) != 0)
        return EntryCheck::Listed;
    if (!switches.empty()) list.Cmd += " " + switches;
    child.inputPipe = true;
    // Only the standard output is the listing: zpaq's timing lines on standard error could
    // come between its lines.
    child.output = platform::OutputMode::CaptureSeparately;
    ProcessOptions options;
    if (LaunchProcess(child, list.Cmd, options) != 0)
        return child.ExitCode() == platform::kExitStoppedByUser ? EntryCheck::StoppedByUser
                                                                : EntryCheck::Listed;
    child.WriteInput(listing::StdinPayload({list.ArchiverStdinText, false}));
    child.CloseInput();
    return EntryCheck::Listed;
}

void FinishEntryListing(platform::ChildProcess& child, const std::atomic<bool>& stop,
                        std::vector<ListedEntry>& entries, std::string* words) {
    entries.clear();
    std::string output, errors;
    const int exitCode = ReadListingToEnd(child, stop, output, errors);
    if (exitCode != 0 || !ZpaqListingEntries(output, entries)) {
        entries.push_back({});
        // zpaq says why on its error output; its standard output names the private copy.
        if (words) *words = listing::ToolFailureWords(errors.empty() ? output : errors);
    }
}

ExtractJobHooks MakeDirectJobHooks(const ExtractInputs& base, const std::string& scope) {
    ExtractJobHooks hooks;
    auto inputsFor = [base](const std::string& archive, const std::string& folder) {
        ExtractInputs in = base;
        in.archive = archive;
        in.outputFolder = folder;
        in.backendKey = "FILEBROWSER";
        in.errorsNamed = true;
        in.linksJudgedByStaging = true;
        if (in.overwritePolicy == 4) in.overwritePolicy = 3;
        if (in.consoleInterface == 0) in.consoleInterface = 2;
        return in;
    };
    hooks.build = [inputsFor, scope](const std::string& archive, const std::string& folder,
                                     ExtractResult& built) {
        return BuildExtractCommand(inputsFor(archive, folder), "neutral", scope, true, built);
    };
    hooks.run = [tools = base.tools](const ExtractResult& built, const ToolRunView& view) {
        return RunBuiltCommandLeavingOut(built, view.archive, tools, {});
    };
    hooks.checkInputs = [inputsFor](const std::string& archive) {
        return inputsFor(archive, PathBeforeDelimiter(archive));
    };
    hooks.warn = base.hooks.showWarning;
    hooks.text = base.hooks.text;
    return hooks;
}

std::vector<std::string> SourcesToDelete(const ExtractJobResult& result) {
    std::vector<std::string> files;
    if (!result.AllSucceeded()) return files;
    for (const ArchiveOutcome& outcome : result.archives)
        for (const std::string& volume : AppendVolumeNames(outcome.archive))
            if (std::find(files.begin(), files.end(), volume) == files.end())
                files.push_back(volume);
    return files;
}

std::vector<std::string> AppendVolumeNames(const std::string& archive) {
    std::vector<std::string> names{archive};
    auto add = [&names](const std::string& name) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    auto numbered = [](int n, size_t width) {
        std::string digits = std::to_string(n);
        if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
        return digits;
    };
    // Appends prefix + N + tail for N = first, first + 1 ... up to the first missing name.
    auto series = [&](const std::string& prefix, int first, size_t width, const std::string& tail) {
        for (int n = first; n < 1000000; ++n) {
            std::string name = prefix + numbered(n, width) + tail;
            if (!Exists(name)) break;
            add(name);
        }
    };
    const std::string folder = PathBeforeDelimiter(archive);
    const std::string file = NameAfterDelimiter(archive);
    const size_t dot = file.rfind('.');
    if (dot == std::string::npos) return names;
    std::string ext = file.substr(dot);
    std::transform(ext.begin(), ext.end(), ext.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    const std::string base = folder + file.substr(0, dot);
    const std::string baseName = file.substr(0, dot);
    const size_t innerDot = baseName.rfind('.');
    std::string innerExt = innerDot == std::string::npos ? "" : baseName.substr(innerDot);
    std::transform(innerExt.begin(), innerExt.end(), innerExt.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });

    if (ext == ".001") {
        series(base + ".", 2, 3, "");
    } else if (ext == ".zip") {
        if (Exists(base + ".z01")) series(base + ".z", 1, 2, "");
    } else if (ext == ".zipx") {
        if (Exists(base + ".zx01")) series(base + ".zx", 1, 2, "");
    } else if (ext == ".rar") {
        if (Exists(base + ".r00")) {
            for (const char* letter : {".r", ".s", ".t"})
                series(base + letter, 0, 2, "");
        } else if (innerExt.find(".part") != std::string::npos && innerExt.size() > 5) {
            const std::string prefix = folder + baseName.substr(0, innerDot);
            series(prefix + ".part", 1, innerExt.size() - 5, ".rar");
        }
    } else if (ext == ".kiv") {
        if (innerExt.find(".000001") != std::string::npos && baseName.size() >= 7) {
            const std::string prefix = folder + baseName.substr(0, baseName.size() - 7);
            series(prefix + ".", 1, 6, ".kiv");
        }
    }
    return names;
}

std::string OriginalsKeptText(const ExtractJobResult& result,
                              const std::function<std::string(int)>& text) {
    std::string message = TextOf(text, kTextOriginalsKept);
    if (result.TaskErrorCount > 0) message = std::to_string(result.TaskErrorCount) + " " + message;
    if (result.TaskFailed == 2) message = "[UNTAR] " + message;
    if (result.TaskFailed == 3)
        message = "[UNTAR] " + message + "\r\n" + TextOf(text, kTextTarNameMismatch);
    return message;
}

} // namespace extract
