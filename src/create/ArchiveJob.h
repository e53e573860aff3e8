#pragma once

#include <functional>
#include <string>

// The creation job: one archive for all inputs, or one archive per input, each built and run by
// the dispatcher, then tested, and the inputs deleted only when nothing failed, at the end (also
// after "TAR before": never before the archive made of them is whole).
namespace create {

struct ArchiveJobOptions {
    bool separate = false;     // CheckBoxSeparate
    bool tarBefore = false;    // CheckBoxTarBefore
    bool deleteInputs = false; // CheckBoxDeleteInputAdd
    int deleteMode = 0;        // cbDeleteInputModeAdd index
    std::string deleteModeText;
    bool autoTest = false;         // CheckBoxAutoTest
    bool parallel = false;         // CheckBoxParallelArchiving
    bool noConfirm = false;        // CheckBoxNoConf
    bool halt = false;             // CheckBoxAutoHaltA
    bool updatingExisting = false; // the status reads "[Updating existing archive]"
    bool isUpx = false;
    int dataRows = 0; // rows of the input list
};

// The window's and the program's parts of the job.
struct ArchiveJobHooks {
    std::function<void()> processEvents;
    // The output folder check of the archive name; false ends the job.
    std::function<bool()> ensureWritableOutput;
    // Names the output for one data row (1-based) of separate archives.
    std::function<void(int row)> nameForRow;
    // The dispatcher: 0 built and run, -1 nothing built.
    std::function<int(const std::string& scope, std::string& outPath, int& exitCode)> buildAndRun;
    // Tests a made archive; its exit code, or -1 when no test ran.
    std::function<int(const std::string& archive)> testArchive;
    // "TAR before": packs the inputs into one TAR that becomes the only input; 7z's exit code
    // (the failure already reported), tarPath the TAR file.
    std::function<int(std::string& tarPath)> runTarPrepass;
    std::function<void(const std::string& path)> removeFile;
    std::function<void(const std::string& message)> showError;
    // True (and the marker removed) when the user asked to stop all items.
    std::function<bool()> takeStopAllMarker;
    std::function<void(int row, int rows)> itemStarted;
    std::function<void(int percent)> progress;
    std::function<void(bool)> setMainVisible;
    std::function<void(int ms)> pause;
    // Deleting the inputs: the list summary, the question, the wipe and the kept message.
    std::function<std::string(int& count)> inputSummary;
    std::function<bool(const std::string& question)> askYesNo;
    std::function<void(int mode)> wipeInputs;
    std::function<void()> showOriginalsKept;
    std::function<std::string(int)> text;
};

struct ArchiveJobResult {
    int CreationBuildResult = 0; // of the last build
    // Something went wrong: a builder refused, a tool or a test failed, or a stop ended the loop.
    bool failed = false;
    int lastExitCode = 0; // the last non-zero exit code of a run, 0 when none
    bool inputsDeleted = false;
    bool originalsKeptSaid = false; // a failed TAR stage said that the inputs are kept
    bool waitForEachTask = false;
    bool ended = false; // ended early (unwritable folder)
};

ArchiveJobResult RunArchiveJob(const ArchiveJobOptions& options, const ArchiveJobHooks& hooks);

} // namespace create
