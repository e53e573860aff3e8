#pragma once

#include "tasks/TaskValues.h"

#include <cstdint>
#include <string>

// The task modes, priorities and the keep-open rule of the task window, and the rules by which
// the launcher fills a TaskRequest.

// Mode numbers (the value of ModeText with 1000 removed).
inline constexpr int kModeFullReport = 0; // archive, extract, convert ... with captured output
inline constexpr int kModeTest = 1;
inline constexpr int kModeBenchmark = 2;
inline constexpr int kModeQuietListing = 4; // no report; the result goes to the quiet-result step
inline constexpr int kModeListing = 5;
inline constexpr int kModeOwnConsole = 20; // the tool gets a console of its own, nothing captured
// Added to the mode of a task started by a one-shot command-line switch.
inline constexpr int kCommandLineModeOffset = 1000;

// How a mode runs in the window.
struct TaskModeTraits {
    int readSize = 4096;    // bytes per pipe read; 0: no pipes
    int idleWaitMs = 100;   // wait when no output arrived; 0: poll again at once
    bool fullReport = true; // output lines go to the report
};
TaskModeTraits TraitsOfMode(int mode);

// The mode and the command-line flag of a ModeText; a text that is no number gives mode 0.
struct ParsedTaskMode {
    int mode = 0;
    bool fromCommandLine = false;
};
ParsedTaskMode ParseTaskMode(const std::string& modeText);

// The console interface setting.
inline constexpr int kConsoleNative = 0;
inline constexpr int kConsoleGraphicPlusConsole = 1;
inline constexpr int kConsoleGraphicWrapped = 2;

// The mode the launcher chooses: "test" before "list", "list" before "bench"; other operations by
// the effective console interface (1 gives the own-console mode 20).
int ChooseTaskMode(const std::string& operation, bool detailedListing, int consoleInterface);

// Priority captions (the items of ComboBoxPriority); "" for a value outside 0..3.
std::string PriorityCaption(int priority);

// Whether the window stays open for inspection at the end of a run (not used in mode 4). Levels
// above 4 count as 2, as the settings check resets them.
bool TaskKeepsWindowOpen(int reportingLevel, int32_t exitCode, int mode);

// Language texts the action caption is made of, by their English defaults.
struct ActionCaptionTexts {
    std::string Extract = "Extract";
    std::string NewArchive = "new archive";
    std::string SmartNewFolder = "Smart new folder";
    std::string ExtractInNewFolder = "Extract in new folder";
    std::string List = "List";
    std::string Test = "Test";
};

// What the launcher reads of the job pages and the main window to fill a request.
struct TaskLaunchInputs {
    std::string operation; // OperationWord
    std::string backend;   // BackendKey
    bool detailedListing = true;
    int consoleInterface = kConsoleGraphicWrapped; // the effective value
    bool fromCommandLine = false;                  // a one-shot command-line switch
    std::string callerTitle;                       // the task title kept by the caller
    std::string commandLine;
    std::string outputPath;
    std::string tempPath;
    std::string stdinText;
    std::string workingFolder;
    bool stdinOnce = false;
    int64_t totalInputSize = 0;    // JobListTotals: total byte size
    int64_t selectedItemsSize = 0; // JobListTotals: size of the selected items (extraction side)

    // Archive page: StringGridAdd rows (the header row included), the current row, its size.
    int addRowCount = 0;
    int addCurrentRow = 1;
    std::string addCurrentRowSize = "0"; // column 12
    bool separateArchives = false;       // CheckBoxSeparate
    std::string archiveActionText;       // ComboBox7zFun
    // Extract page: StringGridExtract rows (the header row included), current row and its cells.
    int extractRowCount = 0;
    int extractCurrentRow = 1;
    std::string extractCurrentRowSize = "0"; // column 12
    std::string extractCurrentRowPath;       // column 8
    std::string extractScope = "all";        // "all", "displayed" or "selected"
    std::string overwriteText;               // ComboBoxOverwrite
    bool extractThenMove = false;            // CheckBoxrelative checked and enabled
    bool extractToNewFolder = false;         // CheckBoxFolder
    bool quickNewFolder = false;             // pmqenewfolder
    bool smartNewFolder = false;             // CheckBoxSmartFolder
    std::string openInText;                  // EditOpenIn
    std::string noneText = "<none>";         // the language text that names no archive

    // Widths for the job-wide bar.
    int mainWindowWidth = 0;
    int jobPanelWidth = 0; // PanelProgressAdd or PanelProgressExtract
    int taskWindowWidth = 0;

    // Settings.
    int priority = 2;
    int openOutputWhenDone = 0;
    bool updatesOpenArchive = false;
    int reportingLevel = 2;
    int wipeLevel = 0;
    bool runInBackground = false;
    bool fromDropInstance = false;

    ActionCaptionTexts texts;
};

// Creation and conversion ("archive", "convert"), and the extraction side ("extract", "list",
// "test"): the operations whose requests carry queue position, item flags and caption.
bool IsCreationOperation(const std::string& operation);
bool IsExtractionSideOperation(const std::string& operation);

std::string ComposeActionCaption(const TaskLaunchInputs& in);

// Fills every field of the request from the inputs, as the launcher does before a window run.
void FillTaskRequest(const TaskLaunchInputs& in, TaskRequest& request);
