#pragma once

#include <string>
#include <vector>

// The desktop's own tools handed a folder: the terminal emulator opened at a folder, a fixed
// command run inside it, PowerShell when it is installed, and the first installed system monitor.
// Nothing is ever passed through a shell as text of the user's or of an archive's.
namespace tools {

// Starts the installed terminal emulator with folder as its working folder and no command text,
// so nothing of the folder's name is ever read as a command. 0 when it started;
// platform::kExitCannotStart (127) when no terminal is installed or it could not start.
int OpenTerminalAt(const std::string& folder);

// The arguments that make the terminal program at terminalPath run command (program and
// arguments, one element each) and stay open afterwards, as a console started with "/k" does.
// The command reaches the program as its own argument list; the small shell script that keeps the
// window open holds no text of the command.
std::vector<std::string> TerminalRunArguments(const std::string& terminalPath,
                                              const std::vector<std::string>& command);

// Runs command inside the installed terminal emulator, in folder (empty: this process's folder).
// 0 when it started; platform::kExitCannotStart when no terminal is installed or it failed.
int RunInTerminal(const std::vector<std::string>& command, const std::string& folder);

// PowerShell ("pwsh") in a terminal at folder. kExitCannotStart when either is missing.
int OpenPowerShellAt(const std::string& folder);

// Starts the first installed program of a kind of system program with no arguments.
// kExitCannotStart when none is installed.
int StartSystemMonitor();

// One item of the "System tools" menu of a Linux desktop: a command run inside the terminal, or a
// desktop program started on its own. alternatives: other names of the same program.
struct DesktopToolItem {
    const char* item;
    std::vector<std::string> command;
    bool inTerminal;
    std::vector<std::string> alternatives = {};
};

// The items of the Linux system tools menu that can run here. Shell built-ins ("history") and
// the graphical sudo front end are not among them.
const std::vector<DesktopToolItem>& DesktopToolItems();

// The program that runs item: its command's program or an alternative, found on PATH; empty
// when none is installed.
std::string DesktopToolProgram(const DesktopToolItem& item);

// An item shows when its program is installed and, for a terminal command, a terminal too.
bool DesktopToolAvailable(const DesktopToolItem& item);

// Runs a terminal command (program and its arguments) inside the terminal.
int RunUnixCommand(const std::vector<std::string>& command);
// Starts a desktop program (its path first, then its arguments), not waiting for it.
int RunDesktopCommand(const std::vector<std::string>& command);
// Runs item as its kind says. kExitCannotStart when its program or the terminal is missing.
int RunDesktopTool(const DesktopToolItem& item);

// What the browser shows, for the folder a console opens in.
struct ConsoleSite {
    bool inArchive = false;       // an archive is open: its address is the archive file
    bool computerView = false;    // the list of volumes
    bool noMarkedItem = true;     // the focused row is not marked (or there is none)
    bool focusedIsFolder = false; // the focused row is a folder
    std::string address;          // the address bar's text
    std::string focusedPath;      // the focused row's full path
};

// The folder a console opens in: the archive's folder inside an archive; the root ("/") or the
// marked volume at the computer view; else the browsed folder, the marked folder, or the marked
// file's folder.
std::string ConsoleFolder(const ConsoleSite& site);

} // namespace tools
