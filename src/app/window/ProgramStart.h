#pragma once

#include "platform/TestEnvironment.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class TFormKivch;

// How the program starts: the look, the main window (whose creation may end the process), then
// the fifteen other windows.
struct StartOptions {
    std::vector<std::string> arguments; // the command line, the program first
    std::string programFolder;          // the folder of the program file, ending with "/"
    // Runs once the first show is over, before the event loop (checks of a started program).
    std::function<void(TFormKivch&)> afterFirstShow;
    // Test steps to run from the event loop, from before the first show; empty: none.
    std::string testSteps;
};

struct ProgramSession {
    std::unique_ptr<TFormKivch> mainWindow;
    bool ended = false; // the process ends at once with exitCode; nothing was shown
    int exitCode = 0;
};

// The folder of the running program file, links resolved, ending with "/".
std::string RunningProgramFolder();

// Chooses the look before any window exists, creates the main window and runs its creation;
// unless that ended the run, creates the other windows in their fixed order. Nothing is shown.
ProgramSession StartProgram(const StartOptions& options);

// The whole run under an existing application object: start, first show, event loop. Returns
// the process's exit code; a failed start never gives 0.
int RunProgram(const StartOptions& options);

// For checks of the started program, from the test variables: a screenshot file receives a
// picture of the main window, closeAfterShow closes the program the normal way. Both act shortly
// after the first show. Nothing when neither is set. The steps are StartOptions::testSteps.
std::function<void(TFormKivch&)> TestActionsAfterShow(const platform::TestVariables& test);
