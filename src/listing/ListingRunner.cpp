#include "listing/ListingRunner.h"

#include "listing/LineSplitter.h"
#include "listing/RarTechListParser.h"
#include "listing/SevenZipListParsers.h"
#include "listing/SharedListing.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "platform/NoRoomWatch.h"
#include "util/CommandLineSafety.h"
#include "util/PathTextHelpers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace listing {

namespace {

constexpr size_t kErrorTailLimit = 65536;
constexpr int kPollMs = 10;
// A listing tool has nothing to put in order when it is stopped: the whole group is killed soon
// after TERM, so a stop takes well under half a second.
constexpr int kStopGraceMs = 100;

bool IsRunOnlyMode(const std::string& mode) {
    return mode == "extandrun" || mode == "delete" || mode == "add" || mode == "preview";
}

// Where the tool's standard output goes while it writes: the parser of the listing style, or the
// lines of MemoList for the empty style. Counts the lines as a text control would hold them.
class OutputSink {
public:
    OutputSink(ListingRunner& run, const std::string& style, ListingMode mode,
               const ListingOptions& options)
        : run_(run) {
        if (run.opening && style == "l" && mode == ListingMode::Silent)
            opening_.emplace(run.tables, run.state, options, *run.opening);
        else if (style == "slt")
            tech_.emplace(run.tables, run.state, options, mode);
        else if (style == "l")
            plain_.emplace(run.tables, run.state, options, mode);
        else if (style == "rar5")
            rar_.emplace(run.tables, run.state, options, mode);
        // The parser has emptied the grid the window shows, and fills it on the worker.
        if ((opening_ || tech_ || plain_ || rar_) && run.hooks.gridTaken) run.hooks.gridTaken();
    }

    void Feed(std::string_view bytes) {
        if (bytes.empty()) return;
        for (const char *at = bytes.data(), *end = bytes.data() + bytes.size();
             (at = static_cast<const char*>(std::memchr(at, '\n', size_t(end - at)))); ++at)
            ++newlines_;
        lastByte_ = bytes.back();
        if (opening_)
            opening_->Feed(bytes);
        else if (tech_)
            tech_->Feed(bytes);
        else if (plain_)
            plain_->Feed(bytes);
        else if (rar_)
            rar_->Feed(bytes);
        else
            memo_.Feed(bytes, [this](std::string_view line) { run_.MemoList.emplace_back(line); });
    }

    // Ends the parse: the parser's summary, folder index and order. Without a parser the last
    // line without an end reaches MemoList.
    void Finish() {
        if (opening_)
            opening_->Finish();
        else if (tech_)
            tech_->Finish();
        else if (plain_)
            plain_->Finish();
        else if (rar_)
            rar_->Finish();
        else
            memo_.Finish([this](std::string_view line) { run_.MemoList.emplace_back(line); });
    }

    // The opening's listing is read to its end whatever the parse.
    void EndOfOutput() {
        if (opening_) opening_->EndOfOutput();
    }
    // Over the cap as the plain run would have been.
    bool OpeningCapExceeded() const { return opening_ && opening_->PlainCapExceeded(); }
    bool ForOpening() const { return opening_.has_value(); }

    uint64_t Lines() const {
        if (opening_) return opening_->PlainLines();
        return newlines_ + (lastByte_ != '\n' && lastByte_ != 0 ? 1 : 0);
    }

private:
    ListingRunner& run_;
    std::optional<OpeningListingSink> opening_;
    std::optional<SevenZipTechListParser> tech_;
    std::optional<SevenZipListParser> plain_;
    std::optional<RarTechListParser> rar_;
    LineSplitter memo_;
    uint64_t newlines_ = 0;
    char lastByte_ = 0;
};

void KeepTail(std::string& tail, std::string_view more) {
    tail.append(more);
    if (tail.size() > 2 * kErrorTailLimit) tail.erase(0, tail.size() - kErrorTailLimit);
}

// What the worker hands back to the calling thread.
struct WorkerResult {
    int exitStatus = platform::kExitCannotStart;
    bool capExceeded = false;
    bool stopped = false;
    uint64_t outputBytes = 0;
    uint64_t lines = 0;
};

// Reads the child's output until it has ended: parses it, caps it, keeps a tail of its errors,
// and stops it when asked. Runs on the worker thread.
void CollectOutput(platform::ChildProcess& child, OutputSink* sink, uint64_t cap,
                   const std::atomic<bool>& stop, std::string& errorTail, WorkerResult& result) {
    std::string chunk;
    std::string errors;
    for (;;) {
        if (stop.load()) {
            child.Terminate(kStopGraceMs);
            result.stopped = true;
            break;
        }
        if (cap != 0 && result.outputBytes > cap) {
            child.Terminate(kStopGraceMs);
            result.capExceeded = true;
            break;
        }
        bool outputOpen = child.OutputOpen();
        if (outputOpen) child.WaitForOutput(kPollMs);
        chunk.clear();
        const size_t room = cap == 0 ? SIZE_MAX : cap - std::min(cap, result.outputBytes) + 1;
        size_t got = child.ReadAvailable(chunk, room);
        if (got > 0) {
            result.outputBytes += got;
            if (sink) sink->Feed(chunk);
        }
        errors.clear();
        if (child.ReadAvailableErrors(errors) > 0) KeepTail(errorTail, errors);
        if (!outputOpen && child.WaitForEnd(kPollMs)) break;
    }
    if (!result.stopped && !result.capExceeded) {
        // What the tool wrote just before it ended.
        chunk.clear();
        child.ReadAvailable(chunk);
        result.outputBytes += chunk.size();
        if (sink) sink->Feed(chunk);
    }
    errors.clear();
    child.ReadAvailableErrors(errors);
    KeepTail(errorTail, errors);
    result.exitStatus = child.WaitForExit();
    // Over the cap is an abort even when the tool ended before the reader caught up with it.
    if (result.capExceeded) result.exitStatus = platform::kExitStoppedByUser;
    if (errorTail.size() > kErrorTailLimit) errorTail.erase(0, errorTail.size() - kErrorTailLimit);
}

// Runs `work` on a worker thread while the calling thread keeps the window's events flowing and
// passes on a stop request.
void RunBesideEvents(ListingRunner& run, std::atomic<bool>& stop,
                     const std::function<void()>& work) {
    std::optional<platform::NoRoomWatch> watch;
    if (!run.writesInto.empty() && run.lastProcessId > 0)
        watch.emplace(run.lastProcessId, run.writesInto);
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::thread worker([&] {
        work();
        std::lock_guard lock(mutex);
        done = true;
        finished.notify_all();
    });
    std::unique_lock lock(mutex);
    while (!done) {
        lock.unlock();
        if (run.hooks.processEvents) run.hooks.processEvents();
        if (run.hooks.stopRequested && run.hooks.stopRequested()) stop.store(true);
        if (watch && run.stalled.empty())
            if (const platform::ToolStall stall = watch->Look();
                stall != platform::ToolStall::None) {
                run.stalled = platform::ToolStallWords(*watch, stall);
                stop.store(true);
            }
        lock.lock();
        finished.wait_for(lock, std::chrono::milliseconds(run.hooks.processEvents ? 5 : 50),
                          [&] { return done; });
    }
    lock.unlock();
    worker.join();
}

void ProcessEvents(ListingRunner& run) {
    if (run.hooks.processEvents) run.hooks.processEvents();
}

void Call(const std::function<void()>& hook) {
    if (hook) hook();
}

// Writes the pending standard-input text and closes the pipe, so a tool that asks again ends
// instead of waiting. The text is used up.
void SendStdin(ListingRunner& run, platform::ChildProcess& child) {
    if (!run.stdinText.text.empty()) {
        ProcessEvents(run);
        child.WriteInput(StdinPayload(run.stdinText));
        ProcessEvents(run);
    }
    child.CloseInput();
    run.stdinText.text.clear();
    run.stdinText.sendOnce = false;
}

// The failed listing: an empty row and the summary that suggests what to try.
// The mode label names the view that was asked for, never a step of the parser.
void SetViewModeLabel(ListingRunner& run, const std::string& mode) {
    if (mode == "browse")
        run.state.modeLabel = run.texts.browsing;
    else if (mode == "flat")
        run.state.modeLabel = run.texts.flatView;
}

void ShowFailedListing(ListingRunner& run, const std::string& mode) {
    SetViewModeLabel(run, mode);
    Call(run.hooks.markProgressFailed);
    ProcessEvents(run);
    run.tables.StringGridList.SetRowCount(1);
    run.tables.StringGridList.SetRowCount(2);
    run.state.summaryText = run.texts.noMatch + run.texts.possibleSolutions;
    run.state.ListingNotice = run.state.summaryText;
    Call(run.hooks.showListing);
}

} // namespace

std::string StdinPayload(const ArchiverStdinText& pending) {
    if (pending.text.empty()) return {};
    std::string line = pending.text + "\n";
    return pending.sendOnce ? line : line + line;
}

uint64_t ListingOutputCap(uint8_t speedOptimization) {
    if (speedOptimization == 0) return 0;
    if (speedOptimization <= 2) return 201326592;
    return 67108864;
}

int RunListing(ListingRunner& run, const std::string& commandLine, const std::string& mode) {
    Call(run.hooks.restoreConsoleInterface);
    run.aborted = false;
    run.startRefused = false;
    run.errorTail.clear();
    run.outputBytes = 0;
    run.lastArguments.clear();
    run.lastProcessId = -1;
    run.stalled.clear();
    run.notStartedProgram.clear();
    run.notStartedReason.clear();
    const std::string feeder = std::exchange(run.feederCommand, {});
    for (const std::string* line : {&feeder, &commandLine}) {
        if (line->empty() && line == &feeder) continue;
        if (IsUnsafeCommandLine(*line, run.processOptions.metacharacterMode) != 0) {
            if (!line->empty() && run.hooks.showWarning)
                run.hooks.showWarning(run.texts.dangerousCommand + " " + MaskPasswordArgs(*line));
            return -1;
        }
    }
    // A recorded output stands in for this run only when it is the same command.
    std::optional<RecordedListing> recorded;
    if (run.recorded && run.recorded->commandLine == commandLine && !IsRunOnlyMode(mode))
        recorded = std::move(run.recorded);
    run.recorded.reset();
    Call(run.hooks.beginBusy);
    ProcessEvents(run);

    bool runOnly = IsRunOnlyMode(mode);
    bool pipes = !(runOnly && run.settings.forceConsolePassword == 1);
    platform::ChildProcess child;
    child.output = pipes ? platform::OutputMode::CaptureSeparately : platform::OutputMode::Inherit;
    child.inputPipe = pipes;
    if (!feeder.empty()) child.feeder = platform::SplitCommandWords(feeder, false);
    // A tool that changes an archive ends with the program, whatever ends it.
    child.endsWithProgram = !run.writesInto.empty();
    if (mode == "silent") run.state.preScanEntryCount = 0;
    uint64_t cap = ListingOutputCap(run.settings.speedOptimization);

    std::string style = runOnly ? std::string() : run.state.listingStyle;
    ListingMode listingMode = ListingModeFromWord(mode);
    if (!runOnly) {
        run.MemoList.clear();
        run.state.ListingNotice.clear();
    }

    if (recorded) {
        run.lastArguments = platform::SplitCommandWords(commandLine, false);
        // Its input was used up by the run that read it.
        run.stdinText.text.clear();
        run.stdinText.sendOnce = false;
    } else if (LaunchProcess(child, commandLine, run.processOptions) != 0) {
        // The tool cannot be started, or the user kept it from starting: the run ends as a
        // failed listing.
        run.lastArguments = child.Arguments();
        run.startRefused = child.ExitCode() == platform::kExitStoppedByUser;
        if (!run.startRefused && !run.lastArguments.empty()) {
            run.notStartedProgram = run.lastArguments[0];
            run.notStartedReason = child.StartError();
        }
        if (!runOnly) ShowFailedListing(run, mode);
        Call(run.hooks.endBusy);
        return run.startRefused ? platform::kExitStoppedByUser : platform::kExitCannotStart;
    }
    if (!recorded) {
        run.lastArguments = child.Arguments();
        run.lastProcessId = child.Pid();
        if (pipes) SendStdin(run, child);
    }

    // The parser works on the worker: no window hook may run there.
    ListingOptions workerOptions = run.options;
    workerOptions.processEvents = nullptr;
    workerOptions.progressStep = nullptr;
    std::optional<OutputSink> sink;
    if (!runOnly) sink.emplace(run, style, listingMode, workerOptions);

    std::atomic<bool> stop{false};
    WorkerResult result;
    bool parse = false;
    int exitCode = 0;
    auto adjustedExit = [&](int status) {
        if (run.backendKey == "UNARC" && run.settings.openDamagedArchives == 1 &&
            (mode == "silent" || mode == "list" || mode == "flat"))
            return 0;
        return status;
    };
    const bool forOpening = sink && sink->ForOpening();
    RunBesideEvents(run, stop, [&] {
        if (recorded) {
            sink->Feed(recorded->output);
            result.outputBytes = recorded->output.size();
            result.capExceeded = recorded->capExceeded;
            result.exitStatus =
                recorded->capExceeded ? platform::kExitStoppedByUser : recorded->exitStatus;
            run.errorTail = recorded->errorTail;
        } else if (forOpening) {
            // The tool runs to its end: the view needs all of it. The pre-scan reads what the
            // plain run would have read under the cap.
            CollectOutput(child, &*sink, 0, stop, run.errorTail, result);
            sink->EndOfOutput();
            OpeningListing& opening = *run.opening;
            opening.ran = !result.stopped;
            opening.exitStatus = result.exitStatus;
            opening.errorTail = run.errorTail;
            opening.encrypted =
                opening.verdict.Encrypted(result.exitStatus, opening.headerEncryption);
            if (sink->OpeningCapExceeded()) {
                result.capExceeded = true;
                result.exitStatus = platform::kExitStoppedByUser;
            }
        } else if (pipes) {
            CollectOutput(child, sink ? &*sink : nullptr, cap, stop, run.errorTail, result);
        } else {
            // The tool's own console: nothing to read, only its end to wait for.
            while (!stop.load() && !child.WaitForEnd(kPollMs)) {
            }
            if (stop.load()) {
                child.Terminate(kStopGraceMs);
                result.stopped = true;
            }
            result.exitStatus = child.WaitForExit();
        }
        exitCode = adjustedExit(result.exitStatus);
        // A stopped run shows nothing: its rows are not worth the sort.
        parse =
            !runOnly && !result.stopped && (exitCode == 0 || run.settings.browseNonCanonical == 1);
        if (parse) sink->Finish();
        if (sink) result.lines = sink->Lines();
    });
    run.aborted = result.capExceeded || result.stopped;
    run.outputBytes = result.outputBytes;
    if (result.capExceeded) {
        if (mode != "silent" && run.hooks.showInfo)
            run.hooks.showInfo(run.texts.browsingStopped + "\r\n" + run.texts.optimizationHint);
        run.state.modeLabel = run.texts.operationAborted;
        run.state.summaryText.clear();
    } else if (result.stopped) {
        run.state.modeLabel = run.texts.operationAborted;
        run.state.summaryText.clear();
    }

    if ((mode == "silent" || mode == "browse" || mode == "flat") && result.exitStatus != 0 &&
        !result.stopped)
        ShowListingErrors(run.state, run.options.texts);

    if (runOnly) {
        Call(run.hooks.endBusy);
        return exitCode;
    }
    if (result.stopped) {
        // Stopped by the user: as an aborted quiet run, without message and restart.
        run.tables.StringGridList.SetRowCount(1);
        Call(run.hooks.endBusy);
        return exitCode;
    }

    if (parse) {
        if (style.empty()) {
            Call(run.hooks.endBusy);
            return exitCode;
        }
        if (result.lines < uint64_t(run.state.headerLineCount) + 1) {
            // Nothing listed.
            run.state.summaryText = run.texts.noMatch;
            run.state.emptyListing = true;
            SetViewModeLabel(run, mode);
            if (mode == "silent" || run.includeFilter == "*")
                run.state.summaryText += run.texts.possibleSolutions;
            if (mode == "browse") run.state.currentLevel = PathBeforeDelimiter(run.includeFilter);
            run.state.ListingNotice = run.state.summaryText;
            run.tables.StringGridList.SetRowCount(1);
            Call(run.hooks.showListing);
            run.tables.StringGridList.SetRowCount(2);
            Call(run.hooks.endBusy);
            return exitCode;
        }
        run.state.emptyListing = false;
        if (run.aborted) {
            Call(run.hooks.endBusy);
            if (mode != "silent") Call(run.hooks.restartProgram);
            return exitCode;
        }
        if (mode == "browse") {
            Call(run.hooks.selectPreviousItem);
            run.state.currentLevel = PathBeforeDelimiter(run.includeFilter);
            run.state.modeLabel = run.texts.browsing;
            Call(run.hooks.showListing);
            Call(run.hooks.clearPreviousFocus);
        } else if (mode == "flat") {
            if (run.tables.StringGridList.RowCount() > 1)
                run.tables.StringGridList.SetCell(1, column::kSelection, "1");
            run.state.modeLabel = run.texts.flatView;
            Call(run.hooks.showListing);
        }
    } else {
        ShowFailedListing(run, mode);
        if (mode == "silent" && !run.aborted) {
            run.state.encrypted = true;
            MarkListingEncrypted(run.state, run.options.texts);
        }
    }
    // The pre-scan is followed at once by the real listing, which leaves the busy state.
    if (!(mode == "silent" && style == "l")) Call(run.hooks.endBusy);
    return exitCode;
}

int RunAndCapture(ListingRunner& run, const std::string& commandLine) {
    Call(run.hooks.restoreConsoleInterface);
    ProcessEvents(run);
    if (IsUnsafeCommandLine(commandLine, run.processOptions.metacharacterMode) != 0) {
        if (!commandLine.empty() && run.hooks.showWarning)
            run.hooks.showWarning(run.texts.dangerousCommand + " " + MaskPasswordArgs(commandLine));
        return -1;
    }
    bool pipes = run.settings.forceConsolePassword != 1;
    platform::ChildProcess child;
    child.output = pipes ? platform::OutputMode::CaptureSeparately : platform::OutputMode::Inherit;
    child.inputPipe = pipes;
    child.endsWithProgram = !run.writesInto.empty();
    if (LaunchProcess(child, commandLine, run.processOptions) != 0) {
        run.lastArguments = child.Arguments();
        return platform::kExitCannotStart;
    }
    run.lastArguments = child.Arguments();
    run.lastProcessId = child.Pid();
    run.stalled.clear();
    if (pipes) SendStdin(run, child);
    std::atomic<bool> stop{false};
    WorkerResult result;
    std::string errorTail;
    RunBesideEvents(run, stop, [&] {
        if (pipes) {
            CollectOutput(child, nullptr, 0, stop, errorTail, result);
        } else {
            while (!stop.load() && !child.WaitForEnd(kPollMs)) {
            }
            if (stop.load()) child.Terminate(kStopGraceMs);
            result.exitStatus = child.WaitForExit();
        }
    });
    return result.exitStatus;
}

} // namespace listing
