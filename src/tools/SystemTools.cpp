/*
 * Looks up installed programs and starts them detached, either on their own or inside a terminal
 * emulator. Every launch ends in StartDetached, which reports whether the program started, not how
 * it ended. Commands stay argument lists all the way, and a folder is passed on only as the
 * working folder. The desktop tools come from a fixed table whose entries are resolved on PATH at
 * each use, then go to RunUnixCommand or RunDesktopCommand.
 */
#include "tools/SystemTools.h"

#include "platform/ChildProcess.h"
#include "platform/Environment.h"
#include "platform/SystemPrograms.h"
#include "util/PathTextHelpers.h"

namespace tools {

namespace {

// The word after which a terminal reads the rest of its arguments as the command to run.
std::string ExecuteWord(const std::string& terminal) {
    // The comparison is with bare program names, so callers cut the folder off first; a full path
    // would fall through to "-e".
    if (terminal == "gnome-terminal") return "--";
    if (terminal == "xfce4-terminal" || terminal == "mate-terminal") return "-x";
    return "-e";
}

// Starts program with arguments in folder, without waiting; the child outlives this call.
int StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                  const std::string& folder) {
    // An empty program is how a failed lookup arrives here, which lets callers pass the result of
    // FindSystemProgram on untested.
    if (program.empty()) return platform::kExitCannotStart;
    platform::ChildProcess process;
    process.executable = program;
    process.parameters = arguments;
    process.workingFolder = folder;
    process.output = platform::OutputMode::Discard;
    process.outlivesProgram = true;
    return process.Start() ? 0 : platform::kExitCannotStart;
}

} // namespace

int OpenTerminalAt(const std::string& folder) {
    // An empty folder would open the terminal in this process's own folder, so it is refused.
    if (folder.empty()) return platform::kExitCannotStart;
    return StartDetached(platform::FindSystemProgram(platform::SystemProgramKind::Terminal), {},
                         folder);
}

// The last "sh" fills $0 of the script; without it the command's program would land there and "$@"
// would lose it. For {"df", "-h"} under gnome-terminal the list is --, /bin/sh, -c, the script,
// sh, df, -h. When the command ends, exec replaces the script's shell with $SHELL, or /bin/sh if
// that is unset or empty.
std::vector<std::string> TerminalRunArguments(const std::string& terminalPath,
                                              const std::vector<std::string>& command) {
    // "$@" runs the command from its own arguments; the shell that follows keeps the window.
    std::vector<std::string> arguments = {ExecuteWord(NameAfterDelimiter(terminalPath)), "/bin/sh",
                                          "-c", "\"$@\"; exec \"${SHELL:-/bin/sh}\"", "sh"};
    arguments.insert(arguments.end(), command.begin(), command.end());
    return arguments;
}

int RunInTerminal(const std::vector<std::string>& command, const std::string& folder) {
    const std::string terminal = platform::FindSystemProgram(platform::SystemProgramKind::Terminal);
    // With an empty command the script would merely open a shell and look like a success, so that
    // case is refused too.
    if (terminal.empty() || command.empty()) return platform::kExitCannotStart;
    return StartDetached(terminal, TerminalRunArguments(terminal, command), folder);
}

int OpenPowerShellAt(const std::string& folder) {
    const std::string terminal = platform::FindSystemProgram(platform::SystemProgramKind::Terminal);
    const std::string shell = platform::FindSystemProgram(platform::SystemProgramKind::PowerShell);
    if (terminal.empty() || shell.empty() || folder.empty()) return platform::kExitCannotStart;
    // PowerShell is interactive and keeps the window open by itself, so it needs no wrapping
    // script from TerminalRunArguments.
    return StartDetached(terminal, {ExecuteWord(NameAfterDelimiter(terminal)), shell, "-NoLogo"},
                         folder);
}

int StartSystemMonitor() {
    return StartDetached(platform::FindSystemProgram(platform::SystemProgramKind::SystemMonitor),
                         {}, "");
}

const std::vector<DesktopToolItem>& DesktopToolItems() {
    // The table is built once, on the first call, and the returned reference stays valid until the
    // program exits. Each command needs at least one element, because DesktopToolProgram reads its
    // front.
    static const std::vector<DesktopToolItem> items = {
        {"po_linlshw", {"lshw"}, true},
        {"po_lindfh", {"df", "-h"}, true},
        {"po_lindush", {"du", "-sh", "/"}, true},
        {"po_linid", {"id"}, true},
        {"po_linipaddress", {"ip", "address"}, true},
        {"po_linnetstat", {"netstat"}, true, {"ss"}},
        {"po_linpsef", {"ps", "-ef"}, true},
        {"po_lintop", {"top"}, true},
        {"po_lingdisks", {"gnome-disks"}, false},
        {"po_linglogs", {"gnome-logs"}, false},
        {"po_gnometm", {"gnome-system-monitor"}, false},
        {"po_kdetm", {"ksysguard"}, false, {"plasma-systemmonitor"}},
        {"po_cinnamonsett", {"cinnamon-settings"}, false},
        {"po_gnomecc", {"gnome-control-center"}, false},
        {"po_gnomesw", {"gnome-software"}, false},
        {"po_kdesyssett", {"systemsettings5"}, false, {"systemsettings"}},
        {"po_xfcesm", {"xfce4-settings-manager"}, false},
    };
    return items;
}

std::string DesktopToolProgram(const DesktopToolItem& item) {
    const std::string searchPath = platform::GetEnvironmentValue("PATH");
    std::string found = platform::FindProgramInPath(item.command.front(), searchPath);
    // Alternatives are tried in order and only while nothing is found: ss is looked up only when
    // netstat is missing.
    for (size_t i = 0; found.empty() && i < item.alternatives.size(); ++i)
        found = platform::FindProgramInPath(item.alternatives[i], searchPath);
    return found;
}

bool DesktopToolAvailable(const DesktopToolItem& item) {
    if (DesktopToolProgram(item).empty()) return false;
    return !item.inTerminal ||
           !platform::FindSystemProgram(platform::SystemProgramKind::Terminal).empty();
}

int RunUnixCommand(const std::vector<std::string>& command) {
    return RunInTerminal(command, "");
}

int RunDesktopCommand(const std::vector<std::string>& command) {
    // This test must come first, as front() and begin() + 1 are undefined on an empty vector.
    if (command.empty()) return platform::kExitCannotStart;
    return StartDetached(command.front(), {command.begin() + 1, command.end()}, "");
}

int RunDesktopTool(const DesktopToolItem& item) {
    const std::string program = DesktopToolProgram(item);
    if (program.empty()) return platform::kExitCannotStart;
    // The installed program (an alternative maybe) with the item's arguments.
    std::vector<std::string> command = item.command;
    // Only the program is replaced, so an alternative receives the same arguments as the program
    // it stands in for. The change is made on a copy because the table is const.
    command.front() = program;
    return item.inTerminal ? RunUnixCommand(command) : RunDesktopCommand(command);
}

std::string ConsoleFolder(const ConsoleSite& site) {
    // The order of the tests sets the precedence: an open archive wins over the computer view, and
    // focusedPath is used only when a row is marked.
    if (site.inArchive) return PathBeforeDelimiter(site.address);
    if (site.computerView) return site.noMarkedItem ? "/" : site.focusedPath;
    if (site.noMarkedItem) return PathBeforeDelimiter(site.address);
    if (site.focusedIsFolder) return site.focusedPath;
    const std::string folder = PathBeforeDelimiter(site.focusedPath);
    // A marked file's path without a folder part falls back to the address.
    return folder.empty() ? site.address : folder;
}

} // namespace tools
