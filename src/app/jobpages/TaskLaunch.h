#pragma once

#include "tasks/TaskLauncher.h"
#include "util/GuiThreadWork.h"
#include "util/ToolResolver.h"

#include <string>

class TFormKivch;

// The launcher with the main window's parts: its dialogs, the task window, the job pages and the
// browser. Every built command of the program runs through RunTask.
LauncherContext MakeLauncherContext(TFormKivch& form);
int RunTask(TFormKivch& form, const std::string& commandLine, const std::string& jobId,
            const std::string& outputPath);
JobLinesResult RunJobLines(TFormKivch& form, const std::string& jobText);
// Where the tool programs are found, from the folders and settings.
ToolLocations ToolLocationsOf(TFormKivch& form);

// Enables or disables the main window's body and menu bar only: the task window and the message
// boxes are its child windows and must stay usable while a job runs.
void SetMainWindowBodyEnabled(TFormKivch& form, bool on);
// Shows again the main window hidden while tools ran; one closed meanwhile stays closed, and
// with no window left on screen the program ends.
void ShowMainWindowAfterRun(TFormKivch& form);

// The drop-extraction instance ("-qdrop", "-qdropp"): runs the command of its arguments as one
// extraction task. True when the first argument named it (the process then ends with 0).
bool RunDropExtractionInstance(TFormKivch& form);
