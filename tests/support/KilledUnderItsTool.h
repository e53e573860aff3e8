#pragma once

#include "platform/ChildProcess.h"
#include "platform/FileSystem.h"
#include "support/FakePrograms.h"

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {

// A program (a process forked from the test) that sets its work up and starts a tool, killed
// while the tool runs on in a process group of its own, as a crash ends a program. The tool's
// group is ended by its id when the object goes, whatever became of the test.
class KilledUnderItsTool {
public:
    // work runs in the program: it starts the tool it is handed, set up as it likes; false when
    // it could not. ready: a file of the test's own through which the program tells the tool's
    // id.
    KilledUnderItsTool(const std::string& ready,
                       const std::function<bool(platform::ChildProcess& tool)>& work) {
        const pid_t program = ::fork();
        if (program < 0) return;
        if (program == 0) {
            platform::ChildProcess tool;
            tool.output = platform::OutputMode::Discard;
            if (!work(tool)) ::_exit(1);
            platform::WriteFileAtomically(ready, std::to_string(tool.Pid()));
            for (;;)
                ::pause();
        }
        WaitUntil([&] {
            const std::optional<std::string> pid = platform::ReadRegularFile(ready);
            if (pid && !pid->empty()) group_ = pid_t(std::stol(*pid));
            return group_ > 0;
        });
        killed_ = ::kill(program, SIGKILL) == 0 && ::waitpid(program, nullptr, 0) == program;
    }
    ~KilledUnderItsTool() {
        if (group_ > 0) ::kill(-group_, SIGKILL);
    }
    KilledUnderItsTool(const KilledUnderItsTool&) = delete;
    KilledUnderItsTool& operator=(const KilledUnderItsTool&) = delete;

    // The program started its tool and was killed.
    bool Killed() const { return group_ > 0 && killed_; }

private:
    pid_t group_ = 0;
    bool killed_ = false;
};

} // namespace testing_support
