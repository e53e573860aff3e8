#pragma once

#include <string>

// The desktop's own tools handed a folder: the terminal emulator opened at a folder.
namespace tools {

// Starts the installed terminal emulator with folder as its working folder and no command text,
// so nothing of the folder's name is ever read as a command. 0 when it started;
// platform::kExitCannotStart (127) when no terminal is installed or it could not start.
int OpenTerminalAt(const std::string& folder);

} // namespace tools
