#include "tasks/TaskScripts.h"

#include "platform/CommandWords.h"
#include "platform/FileSystem.h"
#include "tasks/TaskOutput.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/ScriptSteps.h"

#include <algorithm>
#include <sys/stat.h>

std::string ShellQuoteWord(const std::string& word) {
    std::string quoted = "'";
    for (char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    return quoted + "'";
}

namespace {

// A stage word's shell form: the folder from the script's variable, the rest as it stands.
std::string ShellStageWord(const script_steps::StageWord& parts) {
    // Never an empty path: a line whose stage was not made stops the script.
    return (parts.before.empty() ? "" : ShellQuoteWord(parts.before)) + "\"${stage:?}\"" +
           (parts.after.empty() ? "" : ShellQuoteWord(parts.after));
}

// The line without its stage words and the ">" that sends output into the stage: what of it the
// user or a name wrote, each word as it was written.
std::string WithoutStageSteps(const std::string& line) {
    std::string kept;
    bool dropped = false;
    const std::vector<platform::CommandWord> words = platform::SplitTypedCommandWords(line);
    for (size_t i = 0; i < words.size(); ++i) {
        const bool intoStage = script_steps::IsOwnOperator(words[i]) &&
                               words[i].text == script_steps::kOutputInto && i + 1 < words.size() &&
                               script_steps::IsStageWord(words[i + 1].text);
        if (intoStage || script_steps::IsStageWord(words[i].text)) {
            dropped = true;
            continue;
        }
        kept += (kept.empty() ? "" : " ") +
                (words[i].quoted ? QuoteForCommandLine(words[i].text) : words[i].text);
    }
    return dropped ? kept : line;
}

bool HoldsPipe(const std::string& commandLine) {
    for (const platform::CommandWord& word : platform::SplitTypedCommandWords(commandLine))
        if (script_steps::IsOwnOperator(word) && word.text == "|") return true;
    return false;
}

} // namespace

std::string ShellLineFromCommandLine(const std::string& commandLine) {
    if (script_steps::IsCommentLine(commandLine)) return commandLine;
    std::string pattern;
    if (script_steps::ParseMakeStageLine(commandLine, pattern))
        return "stage=$(" +
               (pattern.empty() ? std::string("mktemp -d")
                                : script_steps::ShellMakeStageCommand(pattern)) +
               ")";
    std::string line;
    for (const platform::CommandWord& word : platform::SplitTypedCommandWords(commandLine)) {
        if (!line.empty()) line += ' ';
        script_steps::StageWord stage;
        // A bare "|" or ">" is the program's own operator; a name, always quoted, stays a word.
        if (script_steps::IsOwnOperator(word))
            line += word.text;
        else if (script_steps::IsStageWord(word.text, &stage))
            line += ShellStageWord(stage);
        else
            line += ShellQuoteWord(word.text);
    }
    return line;
}

std::vector<std::string> ScriptLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.find_first_not_of(" \t") != std::string::npos) lines.push_back(line);
        at = end + 1;
    }
    return lines;
}

namespace {

// The run's own stage folder goes when the script (or its section) ends, also after a failure
// or a signal.
const char* const kStageTraps = "stage=\ntrap '[ -z \"$stage\" ] || rm -rf -- \"$stage\"' EXIT\n";
const char* const kSignalTraps = "trap 'exit 129' HUP\ntrap 'exit 130' INT\ntrap 'exit 143' TERM\n";
const char* const kFailedSoFar = "set -e\n[ \"$failed\" -eq 0 ] || exit \"$failed\"\n";

// The text in sections (util/ScriptSteps.h): each in a subshell that stops at its first failing
// command, the run going on with the next; "set -e" works in a subshell only where its code is
// not tested at once, so the code is read on the next line.
std::string SectionedScript(const std::vector<std::string>& lines, bool stage) {
    std::string script = std::string(kSignalTraps) + "failed=0\nset +e\n";
    bool open = false, guarded = false;
    auto close = [&] {
        if (open) script += ")\ncode=$?; [ \"$code\" -eq 0 ] || failed=$code\n";
        open = false;
    };
    auto begin = [&] {
        script +=
            std::string("(\nset -e\n") + (stage ? kStageTraps : "") + (stage ? kSignalTraps : "");
        open = true;
    };
    for (const std::string& line : lines) {
        if (!guarded && line == script_steps::kEveryArchiveLine) {
            close();
            script += std::string(kFailedSoFar) + (stage ? kStageTraps : "");
            guarded = true;
        } else if (!guarded && script_steps::IsCommentLine(line)) {
            close();
            begin();
        } else if (!guarded && !open) {
            begin();
        }
        script += ShellLineFromCommandLine(line) + "\n";
    }
    close();
    if (!guarded) script += kFailedSoFar;
    return script;
}

} // namespace

std::string ShellScriptFromText(const std::string& consoleText) {
    // "set -e": a failing command stops the script, so a later deletion of the inputs never runs
    // after a compression that failed.
    std::string script = "#!/bin/sh\nset -e\n";
    const std::vector<std::string> lines = ScriptLines(consoleText);
    bool pipe = false, stage = false, sections = false;
    for (const std::string& line : lines) {
        std::string pattern;
        pipe = pipe || HoldsPipe(line);
        stage = stage || script_steps::ParseMakeStageLine(line, pattern);
        sections = sections || script_steps::IsCommentLine(line);
    }
    // sh ends a pipe with its last command's code: bash also fails it when an earlier one
    // failed (a damaged archive feeding a tool that saw nothing wrong).
    if (pipe) script += "[ -n \"${BASH_VERSION-}\" ] || exec bash \"$0\" \"$@\"\nset -o pipefail\n";
    if (sections) return script + SectionedScript(lines, stage);
    if (stage) script += std::string(kStageTraps) + kSignalTraps;
    for (const std::string& line : lines)
        script += ShellLineFromCommandLine(line) + "\n";
    return script;
}

std::vector<std::string> WordsNotInUtf8(const std::string& script) {
    std::vector<std::string> words;
    for (const std::string& line : ScriptLines(script))
        for (const std::string& word : platform::SplitCommandWords(line, false))
            if (!IsValidUtf8(word) && std::find(words.begin(), words.end(), word) == words.end())
                words.push_back(word);
    return words;
}

std::string SplitNameMessage(const std::string& line) {
    return "A script holds one command a line, so a name holding a line break cannot be written "
           "in it; this line is part of one:\n" +
           line;
}

int CheckScriptText(const std::string& text, int metacharacterMode, const ScriptCheckHooks& hooks) {
    if (text.size() <= 3) return -1;
    const std::vector<std::string> lines = ScriptLines(text);
    if (lines.empty()) return -1;
    for (const std::string& line : lines) {
        // A line left with an open quote is half of a command that a line break in a name cut:
        // no attack, but no command either.
        if (HasOpenQuote(line)) {
            if (hooks.splitName)
                hooks.splitName(line);
            else if (hooks.warn)
                hooks.warn(line);
            return -1;
        }
        if (IsUnsafeCommandLine(line, metacharacterMode) != 0) {
            if (hooks.warn) hooks.warn(line);
            return -1;
        }
    }
    for (const std::string& line : lines) {
        // The program's own steps are no metacharacters of a name.
        if (script_steps::IsOwnStepLine(line)) continue;
        // A quoted word (the program's own path, a name) is data: the script quotes it for the
        // shell, whatever it holds.
        const std::string outside = TextOutsideDoubleQuotes(WithoutStageSteps(line));
        const bool operators = HasShellOperatorsOrEmpty(outside) != 0 ||
                               outside.find_first_of("$`;") != std::string::npos;
        if (operators && !(hooks.askProceed && hooks.askProceed(line))) return -1;
    }
    return 0;
}

bool WriteShellScript(const std::string& path, const std::string& consoleText) {
    // Runnable by its owner only: a script may name private folders and archives.
    return platform::WriteFileAtomicallyWithMode(path, ShellScriptFromText(consoleText), 0700);
}

std::string ConvertScriptLine(const std::string& programPath, bool allowInteraction,
                              const std::vector<std::string>& inputs) {
    std::string line = QuoteForCommandLine(GuardFileName(programPath, 0)) +
                       (allowInteraction ? " -add2convert " : " -add2convimm ");
    for (const std::string& input : inputs)
        line += QuoteForCommandLine(GuardFileName(input, 0)) + " ";
    return line;
}
