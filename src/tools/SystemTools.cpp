#include "tools/SystemTools.h"

#include "platform/ChildProcess.h"
#include "platform/SystemPrograms.h"

namespace tools {

int OpenTerminalAt(const std::string& folder) {
    const std::string terminal = platform::FindSystemProgram(platform::SystemProgramKind::Terminal);
    if (terminal.empty() || folder.empty()) return platform::kExitCannotStart;
    platform::ChildProcess process;
    process.executable = terminal;
    process.workingFolder = folder;
    process.output = platform::OutputMode::Discard;
    // The terminal outlives this call: the process object leaves it running.
    return process.Start() ? 0 : platform::kExitCannotStart;
}

} // namespace tools
