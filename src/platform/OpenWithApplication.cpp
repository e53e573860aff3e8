/*
 * Starts an opener program on one path; both entry points end in StartOpenerProcess, which fills
 * in the ChildProcess and starts it.
 */
#include "platform/OpenWithApplication.h"

#include "platform/ChildProcess.h"

namespace platform {

std::string PathArgument(const std::string& path) {
    if (!path.empty() && path.front() == '-') return "./" + path;
    return path;
}

bool OpenWithApplication(const std::string& path, const std::string& opener) {
    ChildProcess process;
    return StartOpenerProcess(process, path, opener);
}

bool StartOpenerProcess(ChildProcess& process, const std::string& path, const std::string& opener) {
    // Refused before any member is set, so the caller's process stays as it was.
    if (path.empty() || opener.empty()) return false;
    process.executable = opener;
    process.parameters = {PathArgument(path)};
    process.outlivesProgram = true;
    process.output = OutputMode::Discard;
    return process.Start();
}

} // namespace platform
