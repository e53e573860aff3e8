#pragma once

#include "i18n/LauncherTextTable.h"

#include <string>
#include <vector>

// The task window's own texts: a group of the language file after the main group, read once,
// whole or not at all.

inline constexpr const char* kLauncherGroupHeader = "=== KivLauncher text group ===";
inline constexpr const char* kLauncherGroupEnd = "=== end KivLauncher text group ===";

// Numbers of the texts that the code names.
enum LauncherText : int {
    LtRemaining = 1,
    LtWarning = 5,
    LtCancelAll = 14,
    LtDetails = 15,
    LtFiles = 16,
    LtFolders = 17,
    LtInfo = 18,
    LtList = 19,
    LtOriginalSize = 20,
    LtPackedSize = 21,
    LtTest = 22,
    LtExtract = 23,
    LtTo = 26,
    LtSearch = 27,
    LtMoreDetails = 33,
    LtErrorHints = 34,
    LtErrorCauses = 35,
    LtOtherPassword = 36,
    LtDangerousCommand = 39,
    LtCancel = 45,
    LtOptions = 52,
    LtUnknownError = 56,
    LtExitWarning = 61,
    LtExitCannotExecute = 62,
    LtExitFatal = 63,
    LtExitHalted = 64,
    LtExitCommandLine = 65,
    LtExitMemory = 66,
    LtConsole = 69,
    LtBenchRatingHint = 70,
    LtCreate = 71,
    LtDone = 72,
    LtEmptyCommandLine = 73,
    LtErrorPrefix = 74,
    LtExplore = 75,
    LtHaltSystem = 77,
    LtHalted = 78,
    LtHighPriority = 80,
    LtIdlePriority = 81,
    LtInput = 82,
    LtTaskHalted = 87,
    LtTaskHaltedInspect = 88,
    LtTaskCompleted = 89,
    LtNormalPriority = 91,
    LtOk = 92,
    LtOutput = 93,
    LtPause = 94,
    LtPaused = 95,
    LtRealTimePriority = 101,
    LtReport = 102,
    LtResume = 103,
    LtRunning = 105,
    LtRunningDots = 106,
    LtSaveAs = 107,
    LtSaveDefinition = 108,
    LtSaveLog = 109,
    LtStatus = 112,
    LtSystemBenchmark = 114,
};

struct LauncherTexts {
    // Entry N - 1 holds text N.
    std::vector<std::string> texts = std::vector<std::string>(kLauncherTextCount);

    const std::string& Text(int number) const { return texts.at(static_cast<size_t>(number - 1)); }
    std::string& Text(int number) { return texts.at(static_cast<size_t>(number - 1)); }
};

// The 116 English defaults.
LauncherTexts DefaultLauncherTexts();
void SetDefaultLauncherTexts(LauncherTexts& texts);

// Reads the group from the named file of the share folder's "lang" folder: 0 with every text
// replaced, -1 with the texts unchanged (a missing file, a wrong first line, a main group that
// does not begin on line 8 or whose end marker is missing or on the last line, no launcher group
// header, or no end marker right after the 116 texts).
int OpenLauncherTextGroup(LauncherTexts& texts, const std::string& shareFolder,
                          const std::string& languageName);

// The group, or the English defaults when it cannot be read whole.
LauncherTexts LoadTaskWindowTexts(const std::string& shareFolder, const std::string& languageName);
