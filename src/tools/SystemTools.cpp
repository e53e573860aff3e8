#include "tools/SystemTools.h"

#include "platform/ChildProcess.h"
#include "platform/SystemPrograms.h"

namespace tools {

namespace {

std::string BaseName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The word after which a terminal reads the rest of its arguments as the command to run.
std::string ExecuteWord(const std::string& terminal) {
    if (terminal == "gnome-terminal") return "--";
    if (terminal == "xfce4-terminal" || terminal == "mate-terminal") return "-x";
    return "-e";
}

// Starts program with arguments in folder, without waiting; the child outlives this call.
int StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder) {
    if (program.empty()) return platform::kExitCannotStart;
    platform::ChildProcess process;
    process.executable = program;
    process.parameters = arguments;
    process.workingFolder = folder;
    process.output = platform::OutputMode::Discard;
    return process.Start() ? 0 : platform::kExitCannotStart;
}

} // namespace

int OpenTerminalAt(const std::string& folder) {
    if (folder.empty()) return platform::kExitCannotStart;
    return StartDetached(platform::FindSystemProgram(platform::SystemProgramKind::Terminal), {},
                         folder);
}

std::vector<std::string> TerminalRunArguments(const std::string& terminalPath,
                                              const std::vector<std::string>& command) {
    // "$@" runs the command from its own arguments; the shell that follows keeps the window.
    std::vector<std::string> arguments = {ExecuteWord(BaseName(terminalPath)), "/bin/sh", "-c",
                                          "\"$@\"; exec \"${SHELL:-/bin/sh}\"", "sh"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

int RunInTerminal(const std::vector<std::string>& command, const std::string& folder) {
    const std::string terminal = platform::FindSystemProgram(platform::SystemProgramKind::Terminal);
    if (terminal.empty() || command.empty()) return platform::kExitCannotStart;
    return StartDetached(terminal, TerminalRunArguments(terminal, command), folder);
}

int OpenPowerShellAt(const std::string& folder) {
    const std::string terminal = platform::FindSystemProgram(platform::SystemProgramKind::Terminal);
    const std::string shell = platform::FindSystemProgram(platform::SystemProgramKind::PowerShell);
    if (terminal.empty() || shell.empty() || folder.empty()) return platform::kExitCannotStart;
    return StartDetached(terminal, {ExecuteWord(BaseName(terminal)), shell, "-NoLogo"}, folder);
}

int StartSystemMonitor() {
    return StartDetached(platform::FindSystemProgram(platform::SystemProgramKind::SystemMonitor),
                         {}, "");
}

std::string FolderPartOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ConsoleFolder(const ConsoleSite& site) {
    if (site.inArchive) return FolderPartOf(site.address);
    if (site.computerView) return site.noMarkedItem ? "/" : site.focusedPath;
    if (site.noMarkedItem) return FolderPartOf(site.address);
    if (site.focusedIsFolder) return site.focusedPath;
    const std::string folder = FolderPartOf(site.focusedPath);
    return folder.empty() ? site.address : folder;
}

} // namespace tools
