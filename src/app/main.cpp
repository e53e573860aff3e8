#include "app/ProgramStart.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    StartOptions options;
    options.arguments.assign(argv, argv + argc);
    options.programFolder = RunningProgramFolder();
    options.afterFirstShow = TestActionsFromEnvironment();
    return RunProgram(options);
}
