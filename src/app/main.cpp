#include "app/MultiSelection.h"
#include "app/ProgramStart.h"

#include <QApplication>
#include <climits>
#include <unistd.h>

namespace {

std::string OwnProgramPath(const char* fallback) {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    // Read and removed first: no program started later inherits them.
    const platform::TestVariables& test = platform::TakeTestVariables();
    // A file manager starts one first-stage launch per selected item: it registers its item
    // and ends before anything else is loaded.
    if (auto ended = RunFirstStageLaunch({argv, argv + argc}, OwnProgramPath(argv[0]),
                                         platform::NewInstanceTestEnvironment()))
        return *ended;
    QApplication application(argc, argv);
    StartOptions options;
    options.arguments.assign(argv, argv + argc); // Qt's own options taken out
    options.programFolder = RunningProgramFolder();
    options.afterFirstShow = TestActionsAfterShow(test);
    options.testSteps = test.steps;
    return RunProgram(options);
}
