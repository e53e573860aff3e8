#pragma once

#include "config/ProgramFolders.h"
#include "config/Settings.h"
#include "util/MessageDialog.h"
#include "util/ProcessLaunch.h"

#include <string>

// The work area in a folder the user chose, the start of the system-integration program, and the
// warning about quotes in passwords.

// The name of the system-integration program in BinFolder.
inline constexpr const char* kConfigureToolName = "configure-tessaro";

// With "[working directory]" 3 and an existing custom folder, TempFolder becomes that folder and
// WorkFolder its "tessaro-tmp/.tqtmp/"; the markers and lock files stay in the private temporary
// folder. "tessaro-tmp" is made private like the default temporary folder (mode 0700, the user's
// own, never a link); when it or the work folder cannot be made so, the default folders stay. The
// command-length limit is set to 32768 in every case.
// True when the custom folder is in use.
bool SetCustomWorkFolder(ProgramFolders& folders, const Settings& settings,
                         ProcessOptions& options);

// The command that starts the system-integration program for this program folder:
// "<BinFolder>configure-tessaro" /DIR="<ProgramFolder>", each path guarded and quoted.
std::string ConfigureToolCommand(const ProgramFolders& folders, unsigned char desktopKind);

// Starts the system-integration program; with wait, returns once it has ended. A refused command
// line is shown as a warning (text 684) and nothing starts. Returns the program's exit code when
// waited for, 0 when started without waiting, -1 when refused or not started.
int RunConfigureTool(const ProgramFolders& folders, unsigned char desktopKind,
                     ProcessOptions& options, MessageDialogs& dialogs,
                     const std::string& refusedText, bool wait);

// Tells the user that a password holding the quote character cannot go on a command line
// (the quote character, a blank and text 748). The password itself is never shown.
void WarnQuoteInPassword(MessageDialogs& dialogs, const std::string& quoteWarningText);
