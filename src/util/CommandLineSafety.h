#pragma once

#include <string>

// The check every built command line passes before a process is started, and the recognisers that
// tell which archiver a line is for, so that its password arguments can be cut or masked.

// A line is recognised by a tool folder in it ("bin/7z/"), by its first characters, or by the
// file name of its program.
bool Is7zCommandLine(const std::string& cmd);
bool IsArcCommandLine(const std::string& cmd);
bool IsRarCommandLine(const std::string& cmd);
bool IsZpaqCommandLine(const std::string& cmd);
bool IsKivCommandLine(const std::string& cmd);

// Out (which holds cmd on entry) becomes cmd without its password argument.
void RemovePasswordArgs(const std::string& cmd, std::string& out);
// cmd with every password replaced by asterisks of the same length, for logs and views.
std::string MaskPasswordArgs(const std::string& cmd);

// -1 when "|", "&", "<" or ">" is left in cmd once the password is cut, else 0.
int HasShellOperators(const std::string& cmd);
// -1 refuse, 0 accept. metacharacterMode is the copy of the setting in ProcessOptions. Control
// characters and runs of seven blanks are looked for outside double-quoted runs: inside one they
// belong to a name, which reaches the process as one exact argument.
int IsUnsafeCommandLine(const std::string& cmd, int metacharacterMode);
// Whether a double-quoted run of cmd is left open: a line cut from a longer command (a name
// holding a line break split it) is never run as a command of its own.
bool HasOpenQuote(const std::string& cmd);
// -1 when cmd is empty or HasShellOperators is -1, whatever the setting says.
int HasShellOperatorsOrEmpty(const std::string& cmd);
// cmd with every double-quoted run emptied (its quotes kept): what of the line is no argument's
// data.
std::string TextOutsideDoubleQuotes(const std::string& cmd);
