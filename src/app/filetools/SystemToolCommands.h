#pragma once

#include "util/NamedMenuStates.h"

#include <string>

class TFormKivch;

// The system tools of the browser's menus on a Linux desktop: a terminal or PowerShell at the
// browsed folder, the system monitor, the user's crontab, the kiv program's environment and
// origin reports, and the Run dialog. The programs are found and started by tools/SystemTools;
// nothing here waits for them. The Linux system tools sub-menu runs terminal commands as argument
// lists inside the terminal and the desktop's own tools when they are installed.

// A terminal at folder after the name check (text 683); a warning when none can be started.
// False when nothing started.
bool OpenCommandPromptAt(TFormKivch& form, const std::string& folder);
// PowerShell in a terminal at folder; a warning when it cannot start. False when nothing started.
bool OpenPowerShellAt(TFormKivch& form, const std::string& folder);
// The kiv program's origin report of files (quoted paths, each followed by a blank); kind "full"
// for every user attribute.
void CheckMarkOfTheWebOf(TFormKivch& form, const std::string& kind, const std::string& files);
// kind 0: a terminal, 1: PowerShell, at the folder the browser shows or the marked item's folder.
void OpenConsoleHere(TFormKivch& form, int kind);
// The kiv program's report of the environment (secret values masked by it).
void ShowEnvironmentStrings(TFormKivch& form);
// The kiv program's origin report of the marked files, or of the open archive; kind "full" for
// every user attribute.
void CheckMarkOfTheWeb(TFormKivch& form, const std::string& kind);
// The Run dialog: asks for a program, file, folder or web address (text empty: the last one run,
// or the marked item) and hands the answer to the opener as one argument.
void OpenWithApplication(TFormKivch& form, std::string text);
// "Open with": the desktop's applications for the file's type to choose from (the user's default
// first), the chosen one started with the file as one argument; the Run dialog with the path when
// the desktop knows none.
void OpenFolderWith(TFormKivch& form, const std::string& path);

// The items of tools this desktop has not (the Windows utilities always; the terminal, PowerShell,
// system monitor and crontab items when none is installed) hidden.
NamedMenuStates SystemToolItemStates();

void ConnectSystemToolCommands(TFormKivch& form);
