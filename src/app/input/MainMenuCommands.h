#pragma once

#include <string>

class TFormKivch;

// The main menu's own small commands: the folder shortcuts, the commands log, the scheduled
// tasks, the kiv utilities and the two benchmarks, and the items that forward to one command.

// Layouts, Scripts or Scheduled scripts of the configuration folder, made when missing (one
// level), handed to the opener; a folder that cannot be made shows a message and opens nothing.
void OpenConfSubfolder(TFormKivch& form, const std::string& name);
// The shipped sample scripts (never made).
void OpenSampleScripts(TFormKivch& form);
// The log of started commands, oldest first (passwords masked when they were logged).
void ShowCommandsLog(TFormKivch& form);
// The user's crontab in the path-list window.
void ShowScheduledTasks(TFormKivch& form);
// The kiv program with the marked items, or with none.
void StartKivUtilities(TFormKivch& form);
// After the user's yes: the kiv program's benchmark.
void RunKivBenchmark(TFormKivch& form);
// After the user's yes: "7z b" in the task window; BackendKey is the same afterwards.
void Run7zBenchmark(TFormKivch& form);

void ConnectMainMenuCommands(TFormKivch& form);
