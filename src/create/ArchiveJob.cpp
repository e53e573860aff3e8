/*
 * Runs a creation job from start to end, reaching the window, the builder and the file system only
 * through hooks, each tested before its call so that it may be left unset. The inputs go either
 * into one archive, with a TAR made first if asked, or into one archive per row. Both ways report
 * into a single result whose failed flag is set but never cleared. The deletion of the inputs
 * comes last because it depends on that flag.
 */
#include "create/ArchiveJob.h"

#include "platform/SecureRandom.h"

namespace create {

namespace {

constexpr int kTextConfirmDelete = 425;
constexpr int kTextObjects = 1082;

// An unset hook or an empty translation falls back to the English words, so a question is never
// shown with a gap.
std::string Text(const ArchiveJobHooks& hooks, int number, const char* english) {
    if (hooks.text) {
        std::string text = hooks.text(number);
        if (!text.empty()) return text;
    }
    return english;
}

void Events(const ArchiveJobHooks& hooks) {
    if (hooks.processEvents) hooks.processEvents();
}

// One build and run, with its test; every failure marks the job.
void RunOne(const ArchiveJobOptions& options, const ArchiveJobHooks& hooks,
            const std::string& scope, ArchiveJobResult& result) {
    std::string outPath;
    int exitCode = 0;
    // A later row overwrites this value, so after several rows only failed tells whether an
    // earlier build was refused. Without a builder the run counts as refused.
    result.CreationBuildResult =
        hooks.buildAndRun ? hooks.buildAndRun(scope, outPath, exitCode) : -1;
    if (result.CreationBuildResult != 0) {
        result.failed = true;
        return;
    }
    if (exitCode != 0) {
        result.failed = true;
        result.lastExitCode = exitCode;
    }
    // The test also runs after a non-zero exit code, provided an output path was given.
    if (options.autoTest && !outPath.empty() && hooks.testArchive) {
        const int tested = hooks.testArchive(outPath);
        // A result of -1 means no test ran and is no failure; a positive code replaces the
        // archiver's own in lastExitCode.
        if (tested > 0) {
            result.failed = true;
            result.lastExitCode = tested;
        }
    }
}

// The TAR first, then the chosen format on it. A failed TAR ends the job before anything is
// compressed (its failure said, with the inputs kept); the TAR goes once it is compressed, as
// the inputs are deleted only after the archive made of it is whole.
void RunWithTarPrepass(const ArchiveJobOptions& options, const ArchiveJobHooks& hooks,
                       ArchiveJobResult& result) {
    std::string tarPath;
    const int tarCode = hooks.runTarPrepass ? hooks.runTarPrepass(tarPath) : -1;
    if (tarCode != 0) {
        result.failed = true;
        result.CreationBuildResult = -1;
        // Only a positive code means the failure was already reported. With -1 the flag stays
        // false, so the message about the kept originals still appears at the end of the job.
        if (tarCode > 0) {
            result.lastExitCode = tarCode;
            result.originalsKeptSaid = true;
        }
        return;
    }
    if (hooks.setMainVisible) hooks.setMainVisible(false);
    RunOne(options, hooks, "all", result);
    if (hooks.removeFile && !tarPath.empty()) hooks.removeFile(tarPath);
}

} // namespace

ArchiveJobResult RunArchiveJob(const ArchiveJobOptions& options, const ArchiveJobHooks& hooks) {
    ArchiveJobResult result;
    bool wait = !options.parallel;
    if (options.dataRows < 2 || !options.separate) wait = false;
    // This must come last, as it overrides both lines above: three separate rows in parallel give
    // false, but with deleteInputs set the result is true.
    if (options.updatingExisting || options.deleteInputs || options.halt) wait = true;
    result.waitForEachTask = wait;
    if (hooks.progress) hooks.progress(0);
    Events(hooks);

    if (!options.separate) {
        if (hooks.progress) hooks.progress(50);
        if (hooks.ensureWritableOutput && !hooks.ensureWritableOutput()) {
            result.ended = true;
            result.failed = true;
            return result;
        }
        if (options.tarBefore) {
            RunWithTarPrepass(options, hooks, result);
        } else {
            if (hooks.setMainVisible) hooks.setMainVisible(false);
            RunOne(options, hooks, "all", result);
        }
    } else {
        if (hooks.setMainVisible) hooks.setMainVisible(false);
        for (int row = 1; row <= options.dataRows; ++row) {
            // The percentage is reported before the row is built: with 4 rows, row 1 shows 25.
            if (hooks.progress) hooks.progress(row * 100 / std::max(options.dataRows, 1));
            Events(hooks);
            if (hooks.takeStopAllMarker && hooks.takeStopAllMarker()) {
                result.failed = true;
                // Leaving the loop, unlike the return below, still reaches the final progress and
                // the message that the originals are kept.
                break;
            }
            if (hooks.itemStarted) hooks.itemStarted(row, options.dataRows);
            Events(hooks);
            if (hooks.nameForRow) hooks.nameForRow(row);
            if (hooks.ensureWritableOutput && !hooks.ensureWritableOutput()) {
                result.ended = true;
                result.failed = true;
                return result;
            }
            RunOne(options, hooks, std::to_string(row), result);
        }
        if (!wait && hooks.pause) {
            hooks.pause(int(platform::SecureRandomBelow(500)));
        }
    }
    if (hooks.progress) hooks.progress(100);
    Events(hooks);

    if (options.deleteInputs && !options.isUpx) {
        int count = 0;
        const std::string names = hooks.inputSummary ? hooks.inputSummary(count) : std::string();
        if (result.failed) {
            if (hooks.showOriginalsKept && !result.originalsKeptSaid) hooks.showOriginalsKept();
        } else {
            // With neither noConfirm nor a way to ask, this stays false and nothing is wiped.
            bool yes = options.noConfirm;
            if (!yes && hooks.askYesNo)
                yes = hooks.askYesNo(
                    Text(hooks, kTextConfirmDelete, "Confirm deletion of original files?") +
                    "\r\n\r\n" + options.deleteModeText + " " + std::to_string(count) + " " +
                    Text(hooks, kTextObjects, "object(s)") + ":\r\n\r\n" + names);
            if (yes && hooks.wipeInputs) {
                hooks.wipeInputs(options.deleteMode);
                result.inputsDeleted = true;
            }
        }
    }
    Events(hooks);
    return result;
}

} // namespace create
