#pragma once

#include <functional>
#include <string>
#include <vector>

// Task scripts: the command lines the builders made, saved as a POSIX shell script that runs them
// one after another and stops at the first failure.

// The questions a script check may show.
struct ScriptCheckHooks {
    std::function<void(const std::string&)> warn;       // the refusal message with the line
    std::function<bool(const std::string&)> askProceed; // the metacharacter question; false: no
    // The refusal of a line that a name holding a line break cut in two (warn when not set).
    std::function<void(const std::string&)> splitName;
};

// Why a script refuses a line that a name holding a line break cut in two.
std::string SplitNameMessage(const std::string& line);

// A word in single quotes, every "'" written "'\''".
std::string ShellQuoteWord(const std::string& word);

// One command line as a shell line: its words (split by the builders' double-quote rule), each
// single-quoted. A bare "|" word stays the pipe between two commands, a bare ">" sends the output
// into a file; the stage folder's line and words (util/ScriptSteps.h) take their shell form.
// Empty for an empty line.
std::string ShellLineFromCommandLine(const std::string& commandLine);

// The lines of a script text (CR LF or LF); empty lines are dropped.
std::vector<std::string> ScriptLines(const std::string& text);

// "#!/bin/sh", "set -e" and one shell line per command line; LF line ends. A text with a pipe
// runs in bash with "pipefail", so that the pipe fails when any of its commands fails; a text
// that makes a stage folder removes it when the script ends, however it ends.
std::string ShellScriptFromText(const std::string& consoleText);

// 0 accepted, -1 refused. A text of 3 characters or fewer is refused without a message; a line
// left with an open quote is half of a command (splitName); each line must pass the safety check
// (else warn); a line with "|", "&", "<", ">", "$", "`" or ";" asks, but for the program's own
// steps (util/ScriptSteps.h).
int CheckScriptText(const std::string& text, int metacharacterMode, const ScriptCheckHooks& hooks);

// The words of a script's command lines (split by the builders' double-quote rule) that are not
// valid UTF-8, each once: names that the script kept as text (an edited memo) cannot carry.
std::vector<std::string> WordsNotInUtf8(const std::string& script);

// Writes the shell script of the text to path (temporary file renamed over it, mode 0755).
// False when it cannot be written; an older file then stays whole.
bool WriteShellScript(const std::string& path, const std::string& consoleText);

// The conversion line: the program by its own path, " -add2convert " (interaction on) or
// " -add2convimm ", then each input quoted and followed by a blank.
std::string ConvertScriptLine(const std::string& programPath, bool allowInteraction,
                              const std::vector<std::string>& inputs);
