// The program a user, a desktop entry or a file manager starts. A first-stage launch of a
// multi-selection registers its item and ends here, without loading the window libraries (a
// selection of hundreds of files starts hundreds of them), and so do the extraction and the
// archive a saved or scheduled script starts (cron has no display); every other start becomes
// the windowed program beside this file, with the same arguments and environment.

#include "app/jobpages/ScriptDeliveryRun.h"
#include "app/start/FirstStageSwitches.h"
#include "app/start/MultiSelection.h"
#include "create/ScriptCreation.h"
#include "extract/ScriptDelivery.h"
#include "platform/MemoryTuning.h"
#include "platform/TestEnvironment.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

std::string OwnProgramPath(const char* fallback) {
    char path[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    return length > 0 ? std::string(path, static_cast<size_t>(length)) : fallback;
}

} // namespace

int main(int argc, char** argv) {
    const std::string self = OwnProgramPath(argv[0]);
    if (argc >= 2 && (std::string(argv[1]) == extract::kScriptDeliverySwitch ||
                      std::string(argv[1]) == create::kScriptCreationSwitch))
        return RunScriptDeliverySwitch({argv, argv + argc});
    if (argc >= 2 && FindFirstStageSwitch(argv[1])) {
        // Read and removed first: the second stage gets only what a new instance gets.
        platform::TakeTestVariables();
        return RunFirstStageLaunch({argv, argv + argc}, self,
                                   platform::NewInstanceTestEnvironment())
            .value_or(0);
    }
    const std::string windowed = self.substr(0, self.rfind('/') + 1) + "tessaro-gui";
    platform::TuneMemoryOfStartedProgram();
    ::execv(windowed.c_str(), argv);
    std::fprintf(stderr, "Tessaro could not start %s: %s\n", windowed.c_str(),
                 std::strerror(errno));
    return 127;
}
