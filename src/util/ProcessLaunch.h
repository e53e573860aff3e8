#pragma once

#include "platform/ChildProcess.h"

#include <string>
#include <vector>

// The password a tool is handed when no password is set, so that a tool that asks for one fails
// at once instead of waiting.
inline constexpr const char* kNoPasswordWord = "nocrypt";

// The three option words of process start, copied from the settings, and the command log.
struct ProcessOptions {
    int startMode = 0;              // 0 whole command line, 1 executable and parameters
    int logFlag = 0;                // 1: every started command goes to commandLog
    int metacharacterMode = 0;      // 1: the safety check refuses shell operators
    int commandLengthLimit = 32768; // the longest command line a task may run, in characters
    // Every started command, in start order, passwords masked; lives for the whole run.
    std::vector<std::string> commandLog;
};

// Starts proc from a command line that passed IsUnsafeCommandLine, by the start mode of options,
// and logs it when logging is on. 0 when it started; -1 when it could not be started (the
// process's exit code is then 127) and nothing is logged.
int LaunchProcess(platform::ChildProcess& proc, const std::string& cmd, ProcessOptions& options);

// Starts proc with the executable and parameters the caller set, and logs them joined by blanks.
int LaunchPreparedProcess(platform::ChildProcess& proc, ProcessOptions& options);

// Six characters from A-Z, a-z, 0-9, "-" and "_", for names of temporary items.
std::string MakeRandomToken();
