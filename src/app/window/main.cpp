/*
 * Starts the program: environment matters are settled before Qt starts, then the start options are
 * filled and handed to RunProgram, whose result becomes the exit code.
 */
#include "app/window/ProgramStart.h"
#include "platform/MemoryTuning.h"

#include <QApplication>

int main(int argc, char** argv) {
    platform::ForgetLauncherMemoryTuning();
    // Read and removed first: no program started later inherits them.
    const platform::TestVariables& test = platform::TakeTestVariables();
    QApplication application(argc, argv);
    StartOptions options;
    options.arguments.assign(argv, argv + argc);
    options.programFolder = RunningProgramFolder();
    options.afterFirstShow = TestActionsAfterShow(test);
    options.testSteps = test.steps;
    return RunProgram(options);
}
