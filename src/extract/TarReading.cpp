#include "extract/TarReading.h"

#include "extract/ExtractCommon.h"
#include "extract/StagedTar.h"
#include "platform/ChildProcess.h"
#include "platform/FileTransfer.h"
#include "platform/FolderListing.h"
#include "platform/HeldFolder.h"
#include "util/ArchiveTypes.h"
#include "util/FileNameRules.h"
#include "util/FolderDeletion.h"
#include "util/PathTextHelpers.h"
#include "util/ToolErrorLines.h"
#include "util/ToolResolver.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace extract {

namespace {

void WarnOf(const ExtractJobHooks& hooks, const std::string& message) {
    if (hooks.warn) hooks.warn(message);
}

bool StartsWith(const std::string& text, const std::string& head) {
    return text.size() >= head.size() && text.compare(0, head.size(), head) == 0;
}

bool IsRegularFile(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// 7z unpacking a TAR into folder: the TAR file tar, or its standard input ("" for tar). A name
// the TAR holds twice is settled as 7z settles it in a plain TAR's run: by the policy's switch
// ("ask" is the mover's, the tool overwrites in the empty staging folder).
ExtractResult TarUnpacking(const std::string& tar, const std::string& folder,
                           const ExtractJobOptions& options) {
    ExtractResult untar;
    const OverwritePolicy policy =
        options.policy == OverwritePolicy::Ask ? OverwritePolicy::Overwrite : options.policy;
    // Errors stay on standard output, where the entries that failed are named.
    // "-spd": the name of the .tar comes from the archive's and may hold "*" or "?".
    // "-snld": the staging walk judges the TAR's links.
    const std::string input = tar.empty() ? "-si -ttar" : QuotedPath(tar);
    untar.Cmd = ResolveSevenZip(options.tools).command + " x " + SevenZipOverwriteSwitch(policy) +
                " -bb0 -bse1 -bsp2 -snld " + (HoldsWildcard(tar) ? "-spd " : "");
    const std::string output = SevenZipOutputSwitch(folder, untar.WorkingFolder);
    untar.Cmd += tar.empty() ? input + " " + output : output + " " + input;
    untar.JobId = MakeJobId("UN7Z");
    untar.OutDir = folder;
    untar.OperationWord = "extract";
    untar.ToolLabel = "7z";
    untar.backendKey = "UN7Z";
    untar.Asked.known = true; // the whole TAR
    untar.StagedTar = tar;
    return untar;
}

// The first stage of a compressed TAR: its tool writes the TAR to its standard output, which goes
// into the staged TAR file. Its output folder is none: the TAR is judged by the stage that reads
// it, not as an entry of the archive.
ExtractResult TarStagingRun(const ExtractResult& built, const TarStage& stage) {
    ExtractResult first = built;
    first.OutputFile = stage.file();
    first.OutDir.clear();
    first.WorkingFolder.clear();
    first.Asked = {};
    first.WritesOneFile = false;
    return first;
}

// The TAR's tool feeding 7z, which unpacks the stream into folder; with a stage, the stream is
// kept as its TAR file too, where place says. What 7z reads without a whole copy is watched.
ExtractResult StreamUnpacking(const ExtractResult& built, const std::string& folder,
                              const ExtractJobOptions& options, const TarStage* stage,
                              const TarStagePlace& place) {
    ExtractResult untar = TarUnpacking("", folder, options);
    untar.FeederCmd = built.Cmd;
    untar.ArchiverStdinText = built.ArchiverStdinText;
    untar.JobId = built.JobId;
    untar.FeederWatch = TarStreamWatch();
    if (stage) {
        untar.FeederCopyFile = stage->file();
        untar.FeederCopyRoomKept = place.roomKept;
        untar.FeederCopyLeadTaken = place.withFiles;
        // The file's listing starts once the copy is whole, while 7z still reads the stream.
        untar.FeederCopyCheckWords = TarFileListingWords(options.tools, stage->file());
    }
    return untar;
}

// Removes what a run wrote into the staging folder, so that another reading starts afresh.
void EmptyStaging(const std::string& staging) {
    const auto items = platform::ListFolder(staging, {.namesOnly = true});
    if (!items) return;
    for (const platform::ItemInfo& item : *items) {
        const std::string path = staging + item.name;
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) continue;
        if (S_ISDIR(info.st_mode))
            DeleteFolderTree(path);
        else
            ::unlink(path.c_str());
    }
}

// A first stage that ended for want of a reader (SIGPIPE) did not fail: its reader did.
bool FeederFailed(const ToolRun& run) {
    return run.feederExitCode > 0 && run.feederExitCode != 128 + SIGPIPE;
}

// 7-Zip ended by a signal, its first stage not failed.
bool SevenZipCrashed(const ToolRun& run) {
    return run.exitCode > 128 && run.exitCode < 128 + 65 &&
           run.exitCode != platform::kExitStoppedByUser && !FeederFailed(run);
}

// Whether a line of the output says 7-Zip's "WARNINGS:": a first stage of 7-Zip's own may have
// warned, which its run alone would have judged.
bool SaysWarnings(const std::string& output) {
    return output.find("WARNING") != std::string::npos;
}

// 7-Zip's listing of the staged TAR file agrees with its reading of the stream: the listing the
// copy ran once it was whole, else one run now, away from the window's thread, with its Stop.
bool FileAgrees(const std::string& archive, const std::string& tar, const ToolRun& run,
                const ExtractJobOptions& options, const ExtractJobHooks& hooks, bool& stopped) {
    stopped = false;
    const platform::FeederCopyEnd& copy = run.feederCopy;
    if (copy.checked)
        return ListingAgreesWithStream(copy.checkExitCode, copy.checkOutput, run.outputTail);
    bool agrees = false;
    std::atomic<bool> stop{false};
    const auto work = [&] {
        agrees = TarFileListsAsStreamRead(options.tools, tar, run.outputTail, stop);
    };
    if (hooks.awayFromWindow)
        hooks.awayFromWindow(CheckingEntriesOf(archive), stop, work);
    else
        work();
    stopped = stop;
    return agrees && !stop;
}

// The umask, as the system tells it; the usual one where it does not.
mode_t UserFileMask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("Umask:", 0) == 0) return mode_t(std::strtoul(line.c_str() + 6, nullptr, 8));
    return 022;
}

// The TAR stage on the whole staged file of a stream that ended well: a file that is no TAR at all
// (a gzip of a text) comes in as itself, under the TAR's name, as 7-Zip's own reading of the
// stream gives it; a TAR is unpacked as any TAR file is.
InnerTarStage ReadStagedFile(const TarStage& stage, const std::string& folder,
                             const ToolRunView& view, const ExtractJobOptions& options,
                             const ExtractJobHooks& hooks, std::vector<std::string>& failed) {
    if (HoldsTarHeader(stage.file()))
        return RunInnerTarStage(stage.file(), folder, view, options, hooks, failed);
    InnerTarStage asFile;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    const std::string name = NameAfterDelimiter(stage.file());
    const std::string delivered = WithTrailingSeparator(folder) + name;
    if (platform::RenameNoReplace(stage.file(), delivered) != platform::TransferResult::Done) {
        asFile.state = 2;
        failed.push_back(name);
        return asFile;
    }
    // The stage is the user's alone; the file comes in as a tool makes a new one.
    ::chmod(delivered.c_str(), 0666 & ~UserFileMask());
    return asFile;
}

// The road of a compressed TAR before the stream was read alongside: its tool writes the TAR
// file, then 7z unpacks the file.
CompressedTarReading ReadThroughFile(const ExtractResult& built, const TarStage& stage,
                                     const std::string& folder, const ToolRunView& view,
                                     const ExtractJobOptions& options, const ExtractJobHooks& hooks,
                                     std::vector<std::string>& failed) {
    CompressedTarReading reading;
    ::unlink(stage.file().c_str());
    const ToolRun run = hooks.run ? hooks.run(TarStagingRun(built, stage), view) : ToolRun{};
    reading.exitCode = run.exitCode;
    reading.diskFailure = run.diskFailure;
    if (run.exitCode == platform::kExitStoppedByUser) {
        reading.stopped = true;
        return reading;
    }
    // What the tool wrote of the TAR before its stream failed (cut, damaged) is read as a cut
    // TAR: the entries it holds whole come in. A disk that failed the writes has no room for
    // them either.
    struct stat info {};
    if (run.exitCode != 0 && (!run.diskFailure.empty() ||
                              ::lstat(stage.file().c_str(), &info) != 0 || info.st_size == 0))
        return reading;
    reading.stage = run.exitCode == 0
                        ? ReadStagedFile(stage, folder, view, options, hooks, failed)
                        : RunInnerTarStage(stage.file(), folder, view, options, hooks, failed);
    reading.stopped = reading.stage.stopped;
    return reading;
}

// The TAR written by the quick tool, then read as any TAR file: the two tools a user types by
// hand. None where there is no quick tool or it failed (its stage then emptied): the usual road
// runs and judges.
std::optional<CompressedTarReading>
ReadThroughQuickStage(const std::string& archive, const TarStage& stage, const TarStagePlace& place,
                      const std::string& folder, const ToolRunView& view,
                      const ExtractJobOptions& options, const ExtractJobHooks& hooks,
                      std::vector<std::string>& failed) {
    const std::vector<std::string> words = QuickTarStageWords(archive, options.tools);
    if (words.empty()) return std::nullopt;
    std::atomic<bool> stop{false};
    bool written = false;
    const auto work = [&] { written = WriteQuickTarStage(words, stage.file(), place, stop); };
    if (hooks.awayFromWindow)
        hooks.awayFromWindow(WritingTarOf(archive), stop, work);
    else
        work();
    CompressedTarReading reading;
    if (stop) {
        ::unlink(stage.file().c_str());
        reading.stopped = true;
        return reading;
    }
    if (!written) return std::nullopt;
    reading.stage = ReadStagedFile(stage, folder, view, options, hooks, failed);
    reading.stopped = reading.stage.stopped;
    return reading;
}

// What the stream alone gave: the tool's failure is the archive's; else 7z's reading of the
// stream is the TAR's.
CompressedTarReading StreamReading(const ToolRun& run, const std::string& folder,
                                   std::vector<std::string>& failed) {
    CompressedTarReading reading;
    reading.diskFailure = run.diskFailure;
    if (FeederFailed(run)) {
        reading.exitCode = run.feederExitCode;
    } else if (run.exitCode != 0) {
        reading.stage.state = 2;
        reading.stage.exitCode = run.exitCode;
    }
    for (const std::string& entry : RemoveFailedEntries(folder, run.failedEntries))
        failed.push_back(entry);
    return reading;
}

} // namespace

InnerTarStage RunInnerTarStage(const std::string& tar, const std::string& folder,
                               const ToolRunView& view, const ExtractJobOptions& options,
                               const ExtractJobHooks& hooks, std::vector<std::string>& failed) {
    InnerTarStage stage;
    const ExtractResult untar = TarUnpacking(tar, folder, options);
    if (!untar.WorkingFolder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(untar.WorkingFolder, ignored);
    }
    const ToolRun run = hooks.run ? hooks.run(untar, view) : ToolRun{};
    if (run.exitCode != 0) stage.state = IsRegularFile(tar) ? 2 : 3;
    stage.exitCode = run.exitCode;
    stage.stopped = run.exitCode == platform::kExitStoppedByUser;
    ::unlink(tar.c_str());
    for (const std::string& entry : RemoveFailedEntries(folder, run.failedEntries))
        failed.push_back(entry);
    return stage;
}

std::string StagedTarDestination(const ExtractResult& first, const std::string& staging) {
    if (!StartsWith(first.OutDir, staging)) return staging;
    const std::string folder =
        first.OutDir.back() == '/' ? first.OutDir : PathBeforeDelimiter(first.OutDir);
    return StartsWith(folder, staging) ? folder : staging;
}

CompressedTarReading ReadCompressedTar(const std::string& archive, const ExtractResult& built,
                                       const std::string& folder, const std::string& staging,
                                       const std::string& output, const ToolRunView& view,
                                       const ExtractJobOptions& options,
                                       const ExtractJobHooks& hooks,
                                       std::vector<std::string>& failed) {
    const TarStagePlace place = PlaceTarStage(archive, output, options.workFolder);
    std::optional<TarStage> stage;
    std::string why = place.lack;
    if (!place.folder.empty()) {
        stage.emplace(place.folder, CompressedTarInnerName(archive));
        if (!stage->valid()) {
            why = "it could not be made in " + place.folder + ": " + stage->problem();
            stage.reset();
        }
    }
    if (stage)
        if (auto quick =
                ReadThroughQuickStage(archive, *stage, place, folder, view, options, hooks, failed))
            return *quick;
    const ExtractResult streamed =
        StreamUnpacking(built, folder, options, stage ? &*stage : nullptr, place);
    // A 7z that runs inside its output folder (a name holding "*") would run its first stage
    // there too: that road reads the file alone. A staging folder held open is the run's own
    // to start in (7z writes to "./" there).
    std::string belowHeld;
    const bool held = platform::HeldFolderOf(streamed.WorkingFolder, belowHeld) >= 0;
    if (stage && !streamed.WorkingFolder.empty() && !held)
        return ReadThroughFile(built, *stage, folder, view, options, hooks, failed);
    if (!streamed.WorkingFolder.empty()) {
        std::error_code ignored;
        std::filesystem::create_directories(streamed.WorkingFolder, ignored);
    }
    const ToolRun run = hooks.run ? hooks.run(streamed, view) : ToolRun{};
    CompressedTarReading reading;
    if (run.exitCode == platform::kExitStoppedByUser) {
        reading.stopped = true;
        return reading;
    }
    // A run that never got going (its tool could not start) is told as the file's road tells it.
    const platform::FeederCopyEnd& copy = run.feederCopy;
    if (stage && !copy.whole && !copy.lowRoom && copy.error == 0)
        return ReadThroughFile(built, *stage, folder, view, options, hooks, failed);
    if (!stage || !copy.whole) {
        if (stage) why = CopyGivenUpWords(place.folder, copy);
        // 7-Zip failing on the stream where it reads the file (it crashes on sparse entries):
        // the TAR goes into the output folder, where that disk has room for it.
        if (SevenZipCrashed(run) && !output.empty() && place.folder != output) {
            TarStage besideOutput(output, CompressedTarInnerName(archive));
            if (besideOutput.valid()) {
                EmptyStaging(staging);
                return ReadThroughFile(built, besideOutput, folder, view, options, hooks, failed);
            }
        }
        reading = StreamReading(run, folder, failed);
        WarnOf(hooks, StreamReadWords(archive, why));
        return reading;
    }
    // The file's own verdict decides: the same reading keeps what the stream gave.
    const bool toolWell = !FeederFailed(run) && run.feederExitCode >= 0;
    if (toolWell && run.exitCode == 0 && SevenZipSaidAllWell(run.outputTail)) {
        bool stopped = false;
        const bool agrees = FileAgrees(archive, stage->file(), run, options, hooks, stopped);
        if (stopped) {
            reading.stopped = true;
            return reading;
        }
        if (agrees) return reading;
    }
    EmptyStaging(staging);
    // The tool's own run judged it where it failed or warned: it runs again as it ran before.
    if (!toolWell || SaysWarnings(run.outputTail))
        return ReadThroughFile(built, *stage, folder, view, options, hooks, failed);
    reading.stage = ReadStagedFile(*stage, folder, view, options, hooks, failed);
    reading.stopped = reading.stage.stopped;
    return reading;
}

} // namespace extract
