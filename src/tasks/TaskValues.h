#pragma once

#include "platform/FeederCopy.h"

#include <cstdint>
#include <string>
#include <vector>

// The three groups of values through which the launcher and the task window meet: the request the
// launcher fills before every run, the result it reads back, and the settings handed in once by
// the step that applies the language texts. Plain values, copied in; an empty text means "not
// set".

// What the launcher asks of the next task-window run.
struct TaskRequest {
    std::string QueuePosition;       // "row/count" for an item of a job of several items, else ""
    std::string ModeText = "0";      // the task mode; 1000 added for a one-shot command-line task
    std::string InputSizeText = "0"; // total byte size of the job's input (signed 64-bit)
    std::string ItemSizeText = "0";  // byte size of the current item
    std::string InputPath = "na";    // the task's input archive; "na" for none
    // The program's own copy of InputPath that the tool reads in its place (the staged TAR of a
    // compressed TAR); empty: the tool reads InputPath.
    std::string InputCopy;
    std::string OutputPath;  // where the task writes; "na" for the benchmark
    std::string WrittenPath; // the file the tool writes until the end, when not OutputPath
    std::string TempPath;    // intermediate folder of a two-step extraction
    std::string CommandLine;
    // The words that run, when the caller built them (paths as bytes); empty: CommandLine split.
    std::vector<std::string> CommandWords;
    // The first stage of a pipe feeding the command's standard input; empty: none.
    std::vector<std::string> FeederWords;
    // The file the command's standard output goes into (made anew); empty: none.
    std::string OutputFile;
    // A copy of what the first stage gives the command (made anew), and the free room its disk
    // keeps; empty: none.
    std::string FeederCopyFile;
    uint64_t FeederCopyRoomKept = 0;
    std::vector<std::string> FeederCopyCheckWords; // run on the copy once it is whole
    platform::StreamWatch FeederWatch;             // sees the stream read without a whole copy
    bool FeederCopyLeadTaken = false;              // the command writes onto the copy's disk
    std::string ActionCaption;
    std::string Operation; // copy of OperationWord: "archive", "extract", "list", "test", ...
    // The operation whose sentence the window shows, when the run is a step of it ("list" while
    // a compressed TAR's TAR is staged for its list); empty: Operation's own.
    std::string ShownAs;
    std::string Backend;         // copy of BackendKey: "7Z", "UN7Z", "UNZSTD", ...
    std::string TaskDetailsText; // level, method and cipher of the archive format
    std::string StdinText;       // what the tool reads on its standard input (a password); "" none
    std::string WorkingFolder;   // the folder the tool runs in; "" the program's own
    bool StdinOnce = false;      // StdinText is written once instead of twice
    bool PasswordGiven = false;  // StdinText held a password, not the no-password placeholder
    int Priority = 2;            // 0 real time, 1 high, 2 normal, 3 idle
    int OpenOutputWhenDone = 0;
    int ReportingLevel = 2; // 0..4, see TaskKeepsWindowOpen
    int WipeLevel = 0;      // secure-deletion level for "Delete input"
    bool IsFirstItem = false;
    bool IsLastItem = false;
    int QueueBarWidth = 0; // pixels; full width of the job-wide bar, 0 without one
    bool TwoStepExtraction = false;
    bool RunInBackground = false;
    bool FromDropInstance = false;
};

// What the window leaves behind for the launcher.
struct TaskResult {
    int32_t ExitCode = 0;        // 255 after a stop by the user
    int32_t FeederExitCode = -1; // of the pipe's first stage; -1 without one
    // How the copy of the first stage's output ended.
    platform::FeederCopyEnd FeederCopy;
    // The last of what the run wrote on its output (with a first stage's errors).
    std::string OutputTail;
    int Mode = 0; // the mode of the last run, 1000 removed
    int WindowLeft = 92;
    int WindowTop = 92;
    int WindowWidth = 640;
    int WindowHeight = 320;
    bool KeepFilesRequested = false;
    std::string CommentResult; // the archive comment found by a quiet listing
    // The entries a failing tool named in its output as not extracted whole.
    std::vector<std::string> FailedEntries;
    // The inputs a failing archiver named as unread, each with the reason ("d/x: Permission
    // denied").
    std::vector<std::string> UnreadInputs;
    // Why the disk failed the run's writes, in the system's words ("No space left on device");
    // empty when it did not.
    std::string DiskFailure;
};

// The texts of the main table that the task window shows; the localisation step copies them.
struct TaskWindowTexts {
    std::string ReduceToTray = "Reduce to tray";
    std::string CompressionRatio = "Compression Ratio";
    std::string Compression = "Compression";
    std::string RecoverArchive = "Recover archive";
    std::string CreateRecoveryRecords = "Create recovery records";
    std::string DragAndDrop = "Drag and Drop";
    std::string KeepFiles = "Keep files";
    std::string KeepFilesHint = "Keep output files if extraction ends in error or is cancelled";
    std::string Delete = "Delete";
    std::string Moving = "(Moving)";
    // The question asked before the task's input is deleted.
    std::string DeleteConfirm = "Do you want to delete selected file(s)? The operation can't be "
                                "undone and files will be not recoverable from Trash";
    // The question asked when the window is closed while a task runs.
    std::string StopAllQuestion =
        "A task is still running. Stop it and every task after it, and close this window?";
    // Captions of the delete menu items and of the process viewer.
    std::string MoveToTrash = "Move to Trash";
    std::string QuickDelete = "Quick delete";
    std::string ZeroDelete = "Zero delete";
    std::string SecureDelete = "Secure delete";
    std::string TaskManager = "Task Manager";
    std::string Compact = "Compact";
};

// Values handed to the task window once, before it is used, and valid for every later run.
struct TaskWindowSettings {
    // Folders, each ending with "/".
    std::string ProgramFolder;
    std::string BinFolder;
    std::string ShareFolder;
    std::string ConfFolder;
    std::string LanguageName = "default.txt"; // the window reads its own text group from it
    int OpenOutputWhenDone = 0;
    // The stop-all marker's path; empty: in the user's private temporary folder.
    std::string StopAllMarkerPath;
    // The program that shows a folder (a setting, so tests can use a fake).
    std::string Opener = "xdg-open";

    // Theme values the window's colours are made from.
    std::string ThemeIconFolder;
    std::string AccentColor = "$00008AFF";
    std::string FormColor = "clWindow";
    std::string TextAccentColor = "$00008AFF";
    std::string ThemeColor4 = "clAppWorkspace";
    std::string ThemeColor5 = "clWindowText";
    int ThemeTemperature = 0;
    int ThemeContrast = 4;
    std::string ThemeStyleDigits = "0000102040"; // the ten style digits as text

    int ByteUnit = 0;  // 0 multiples of 1024, 1 multiples of 1000, 2 exact byte counts
    int ShowRatio = 0; // 1 shows the compression as a ratio, else the percentage saved

    // Window bounds from the launcher bound settings.
    int WindowLeft = 92;
    int WindowTop = 92;
    int WindowWidth = 640;
    int WindowHeight = 320;

    // Scaled sizes, in pixels.
    int BaseSize = 100; // 100 at 100 % zoom
    int TitlePanelHeight = 45;
    int TabShapeHeight = 40;
    int BottomPanelHeight = 40;
    int ReportRowHeight = 20;
    int ProgressBarHeight = 8;
    int JobBarHeight = 4;

    TaskWindowTexts Texts;

    bool CompactMode = false; // the task image is hidden
    // Menu visibility: only "Move to Trash" and the system monitor among the process viewers.
    bool MoveToTrashVisible = true;
    bool TaskManagerVisible = true;
};

// Every value of the task window unit that lives for the whole run.
struct TaskWindowValues {
    TaskRequest request;
    TaskResult result;
    TaskWindowSettings settings;
};
