/*
 * Turns the launcher's inputs into a TaskRequest and holds the rules by which a task's mode
 * decides how it runs and whether its window stays open. FillTaskRequest is the hub: it picks a
 * mode, packs it with the command-line flag into ModeText, then adds input path, caption and queue
 * data according to the kind of operation. ParseTaskMode undoes that packing, and TraitsOfMode and
 * TaskKeepsWindowOpen take the bare mode number. The functions share no state, so their results
 * depend on the arguments alone.
 */
#include "tasks/TaskModes.h"

#include "util/PathTextHelpers.h"

// The braces fill readSize, idleWaitMs and fullReport by position, so reordering the struct's
// fields would silently change each mode. Mode 0 and unknown numbers share the default.
TaskModeTraits TraitsOfMode(int mode) {
    switch (mode) {
    case kModeTest:
        return {4096, 1, true};
    case kModeBenchmark:
        return {32, 100, true};
    case kModeQuietListing:
        return {4096, 0, false};
    case kModeListing:
        return {4096, 0, true};
    case kModeOwnConsole:
        return {0, 100, false};
    default:
        return {4096, 100, true};
    }
}

ParsedTaskMode ParseTaskMode(const std::string& modeText) {
    ParsedTaskMode parsed;
    int32_t value = 0;
    if (!ParseDecimalInt(modeText, value)) return parsed;
    // The offset is tested with >=, so "1000" is mode 0 with the flag set and "1005" is mode 5
    // with the flag; "999" stays 999. Mode numbers must stay below the offset.
    if (value >= kCommandLineModeOffset) {
        parsed.fromCommandLine = true;
        value -= kCommandLineModeOffset;
    }
    parsed.mode = value;
    return parsed;
}

int ChooseTaskMode(const std::string& operation, bool detailedListing, int consoleInterface) {
    if (operation == "test") return kModeTest;
    if (operation == "list") return detailedListing ? kModeListing : kModeQuietListing;
    if (operation == "bench") return kModeBenchmark;
    return consoleInterface == kConsoleGraphicPlusConsole ? kModeOwnConsole : kModeFullReport;
}

std::string PriorityCaption(int priority) {
    switch (priority) {
    case 0:
        return "Real time";
    case 1:
        return "High";
    case 2:
        return "Normal";
    case 3:
        return "Idle";
    default:
        return "";
    }
}

// The tests run in order of strength: level 4 closes even after a failure, then a nonzero exit
// code keeps the window open, then level 0 does. With exit code 0, a test stays open at levels 1
// and 2 but closes at 3, while a benchmark or listing stays open at 1 to 3.
bool TaskKeepsWindowOpen(int reportingLevel, int32_t exitCode, int mode) {
    if (reportingLevel < 0 || reportingLevel > 4) reportingLevel = 2;
    if (reportingLevel == 4) return false;
    if (exitCode != 0) return true;
    if (reportingLevel == 0) return true;
    if (mode == kModeTest) return reportingLevel <= 2;
    return mode == kModeBenchmark || mode == kModeListing;
}

bool IsCreationOperation(const std::string& operation) {
    return operation == "archive" || operation == "convert";
}

bool IsExtractionSideOperation(const std::string& operation) {
    return operation == "extract" || operation == "list" || operation == "test";
}

std::string ComposeActionCaption(const TaskLaunchInputs& in) {
    std::string caption;
    if (IsCreationOperation(in.operation)) {
        if (!in.archiveActionText.empty())
            caption = in.operation == "convert" ? in.texts.Extract : in.archiveActionText;
        if (caption == in.texts.NewArchive) caption.clear();
    } else if (IsExtractionSideOperation(in.operation)) {
        // Later assignments override earlier ones, so their order is the precedence. An extraction
        // with an overwrite text, a two-step move and a quick smart folder ends as SmartNewFolder;
        // list and test come last and win over everything set before.
        if (!in.overwriteText.empty()) caption = in.overwriteText;
        bool twoStep = in.operation == "extract" && in.extractThenMove && !in.extractToNewFolder;
        if (twoStep) caption = in.texts.Extract;
        if (in.quickNewFolder)
            caption = in.smartNewFolder ? in.texts.SmartNewFolder : in.texts.ExtractInNewFolder;
        if (in.operation == "list") caption = in.texts.List;
        if (in.operation == "test") caption = in.texts.Test;
    }
    return caption;
}

namespace {

// The archive named in the location field, when it names one.
bool LocationNamesArchive(const TaskLaunchInputs& in) {
    std::string name = NameAfterDelimiter(in.openInText);
    return !name.empty() && name != in.noneText;
}

// Gives "na" when there is no path to name. The caller's title comes first, and a title that is
// itself "na" counts as missing; after that, backends other than "ARC" fall back to the location
// field or the current row.
std::string InputPathOf(const TaskLaunchInputs& in) {
    if (IsCreationOperation(in.operation)) return "na";
    std::string path = in.callerTitle.empty() ? "na" : in.callerTitle;
    if (path == "na" && in.backend != "ARC")
        path = LocationNamesArchive(in) ? in.openInText : in.extractCurrentRowPath;
    return path.empty() ? "na" : path;
}

} // namespace

void FillTaskRequest(const TaskLaunchInputs& in, TaskRequest& request) {
    int mode = ChooseTaskMode(in.operation, in.detailedListing, in.consoleInterface);
    request.ModeText = std::to_string(mode + (in.fromCommandLine ? kCommandLineModeOffset : 0));
    bool benchmark = mode == kModeBenchmark;
    request.InputSizeText = benchmark ? "0" : std::to_string(in.totalInputSize);
    request.InputPath = InputPathOf(in);
    request.OutputPath = benchmark ? "na" : in.outputPath;
    request.TempPath = in.tempPath;
    request.CommandLine = in.commandLine;
    request.Operation = in.operation;
    request.Backend = in.backend;
    request.StdinText = in.stdinText;
    request.WorkingFolder = in.workingFolder;
    request.StdinOnce = in.stdinOnce;
    request.Priority = in.priority;
    request.OpenOutputWhenDone = in.updatesOpenArchive ? 0 : in.openOutputWhenDone;
    request.ReportingLevel = in.reportingLevel;
    request.WipeLevel = in.wipeLevel;
    request.RunInBackground = in.runInBackground;
    request.FromDropInstance = in.fromDropInstance;

    // These defaults must be set before the branches below, because an operation such as "bench"
    // returns early and would otherwise keep values from an earlier use of the request.
    request.QueuePosition.clear();
    request.ItemSizeText = "0";
    request.IsFirstItem = false;
    request.IsLastItem = false;
    request.QueueBarWidth = 0;
    request.TwoStepExtraction = false;
    request.ActionCaption = ComposeActionCaption(in);

    int rows = 0;
    int current = 0;
    bool several = false;
    if (IsCreationOperation(in.operation)) {
        rows = in.addRowCount;
        current = in.addCurrentRow;
        // Row counts include the header, so rows - 1 is the number of items. With 4 rows and
        // current row 3, the position is "3/3" and IsLastItem is true.
        several = rows - 1 > 1 && in.separateArchives;
        request.ItemSizeText = in.addCurrentRowSize;
    } else if (IsExtractionSideOperation(in.operation)) {
        rows = in.extractRowCount;
        current = in.extractCurrentRow;
        several = rows - 1 > 1 && in.extractScope == "all";
        request.ItemSizeText = in.selectedItemsSize != 0 ? std::to_string(in.selectedItemsSize)
                                                         : in.extractCurrentRowSize;
        request.TwoStepExtraction =
            in.operation == "extract" && in.extractThenMove && !in.extractToNewFolder;
    } else {
        return;
    }
    request.IsFirstItem = current == 1;
    if (several) {
        request.QueuePosition = std::to_string(current) + "/" + std::to_string(rows - 1);
        request.IsLastItem = current == rows - 1;
        // Scales the panel's share of the main window to the task window: 600 * 200 / 800 gives
        // 150. The 64-bit product avoids overflow, and the test avoids dividing by zero.
        if (in.mainWindowWidth != 0)
            request.QueueBarWidth = static_cast<int>(static_cast<int64_t>(in.taskWindowWidth) *
                                                     in.jobPanelWidth / in.mainWindowWidth);
    }
}
