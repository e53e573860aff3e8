/*
 * Carries one archive creation through a script and back: a built command becomes a list of words,
 * the words become a console line, and when that line runs they are parsed again and the tool is
 * started. Writer and parser share the key names, so a change to one needs the other. At run time
 * the planned name is made free first, command words equal to it are swapped for the result, and
 * the hold taken on that name lasts until the tool's code has been judged.
 */
#include "create/ScriptCreation.h"

#include "create/CreationHold.h"
#include "create/SfxModule.h"
#include "extract/ArchiveRewrite.h"
#include "platform/ChildProcess.h"
#include "platform/CommandWords.h"
#include "util/CommandLineSafety.h"
#include "util/FileNameRules.h"
#include "util/MessageDialog.h"
#include "util/ProcessLaunch.h"
#include "util/ScriptSteps.h"

#include <algorithm>
#include <map>

namespace create {

namespace {

// The words a creation is written in: "key=value", or a bare key for a flag that is set.
const char* const kArchive = "archive";
const char* const kNaming = "naming";
const char* const kBackend = "backend";
const char* const kToolLabel = "tool";
const char* const kExecutable = "executable";
// The tool's own words follow this one.
const char* const kCommand = "--";

// The rule as a script keeps it: 0 the name as it is, 1 the first free "name - N", 2 so for the
// name and its first volume.
const std::map<std::string, FreeNameRule>& NamingWords() {
    static const std::map<std::string, FreeNameRule> words = {
        {"0", FreeNameRule::None}, {"1", FreeNameRule::Unique}, {"2", FreeNameRule::UniqueSplit}};
    return words;
}

// The table is keyed by the script's word, so this searches it by rule; a rule it lacks is written
// as 0.
std::string NamingWord(FreeNameRule rule) {
    for (const auto& [word, named] : NamingWords())
        if (named == rule) return word;
    return "0";
}

// Runs a program to its end; its standard output whole (zpaq's listing of what it wrote).
int ReadProgramOutput(const std::vector<std::string>& words, const std::string& input,
                      std::string& output) {
    platform::ChildProcess child;
    // Standard error is kept apart and dropped, so that whoever parses the listing does not meet
    // error text in it.
    child.output = platform::OutputMode::CaptureSeparately;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    child.inputPipe = !input.empty();
    ProcessOptions options;
    if (LaunchPreparedProcess(child, options) != 0) return child.ExitCode();
    if (child.inputPipe) {
        child.WriteInput(input);
        // Closing the pipe gives the program its end of input; one that reads to the end would
        // otherwise keep the wait below from returning.
        child.CloseInput();
    }
    std::string errors;
    return child.WaitForExit(&output, &errors);
}

// Runs the words; the tool's code, and in a window the end of what it said.
int RunTool(const std::vector<std::string>& words, const CreationRunHooks& hooks,
            std::string& tail) {
    platform::ChildProcess child;
    child.executable = words.front();
    child.parameters.assign(words.begin() + 1, words.end());
    // The hook decides both streams: with it the tool's output is captured and the program's input
    // is not shared, without it the tool uses the program's own.
    const bool window = static_cast<bool>(hooks.waitEvents);
    child.output = window ? platform::OutputMode::CaptureMerged : platform::OutputMode::Inherit;
    child.inheritInput = !window;
    ProcessOptions options;
    if (LaunchPreparedProcess(child, options) != 0) return child.ExitCode();
    constexpr size_t kTailBytes = 16384;
    const auto keep = [&tail](const std::string& chunk) {
        tail += chunk;
        // Cuts from the front: a full tail of 16384 bytes that takes a chunk of 100 loses its
        // oldest 100.
        if (tail.size() > kTailBytes) tail.erase(0, tail.size() - kTailBytes);
    };
    std::string chunk;
    // The output has to be read while the tool runs, or a full pipe would stop it; the hook lets
    // the window live between reads.
    while (window && child.Running()) {
        chunk.clear();
        child.ReadAvailable(chunk);
        keep(chunk);
        hooks.waitEvents(20);
    }
    // Cleared so that the last chunk read is not kept twice; the wait then collects what arrived
    // after it.
    chunk.clear();
    const int code = child.WaitForExit(window ? &chunk : nullptr);
    keep(chunk);
    return code;
}

} // namespace

ScriptCreation CreationOf(const CreateCommand& built) {
    ScriptCreation creation;
    creation.archive = built.OutPath;
    creation.naming = built.NameRule;
    creation.backendKey = built.BackendKey;
    creation.toolLabel = built.ToolLabel;
    creation.makeExecutable = built.MakeExecutable;
    // A builder that filled in only the text has it split here; where there are words, they win.
    creation.command =
        built.Words.empty() ? platform::SplitCommandWords(built.Cmd, false) : built.Words;
    return creation;
}

// A plain 7z archive to be named freely gives archive=/a/b.7z naming=1 backend=7Z tool=7z, then
// "--" and the command.
std::vector<std::string> CreationArguments(const ScriptCreation& creation) {
    std::vector<std::string> words = {std::string(kArchive) + "=" + creation.archive,
                                      std::string(kNaming) + "=" + NamingWord(creation.naming),
                                      std::string(kBackend) + "=" + creation.backendKey,
                                      std::string(kToolLabel) + "=" + creation.toolLabel};
    if (creation.makeExecutable) words.push_back(kExecutable);
    words.push_back(kCommand);
    words.insert(words.end(), creation.command.begin(), creation.command.end());
    return words;
}

bool ParseCreationArguments(const std::vector<std::string>& arguments, ScriptCreation& creation,
                            std::string& why) {
    creation = {};
    const std::map<std::string, std::string*> values = {{kArchive, &creation.archive},
                                                        {kBackend, &creation.backendKey},
                                                        {kToolLabel, &creation.toolLabel}};
    bool named = false;
    size_t at = 0;
    // Stops at the first "--"; a later one belongs to the tool's command.
    for (; at < arguments.size() && arguments[at] != kCommand; ++at) {
        const std::string& word = arguments[at];
        // Only the first equals sign divides, so a value may hold more: archive=/a/x=1.7z names
        // /a/x=1.7z.
        const size_t equals = word.find('=');
        const std::string key = word.substr(0, equals);
        const std::string value = equals == std::string::npos ? "" : word.substr(equals + 1);
        if (equals == std::string::npos && key == kExecutable) {
            creation.makeExecutable = true;
        } else if (equals != std::string::npos && values.count(key)) {
            *values.at(key) = value;
        } else if (equals != std::string::npos && key == kNaming && NamingWords().count(value)) {
            creation.naming = NamingWords().at(value);
            named = true;
        } else {
            why = "not a word of a script's archive: " + word;
            return false;
        }
    }
    if (at < arguments.size())
        creation.command.assign(arguments.begin() + long(at) + 1, arguments.end());
    // A freed name reaches the tool by replacing a word equal to the planned one. Without such a
    // word the tool would write one name while the run held another, so this is refused unless the
    // name is kept as it is.
    const bool namesArchive = std::find(creation.command.begin(), creation.command.end(),
                                        creation.archive) != creation.command.end();
    if (creation.command.empty() || creation.archive.empty() || !named ||
        (creation.naming != FreeNameRule::None && !namesArchive)) {
        why = "a script's archive names the archive, its naming and the command after \"--\" "
              "that writes it";
        return false;
    }
    return true;
}

std::string CreationLine(const std::string& program, const ScriptCreation& creation) {
    std::string line = QuoteForCommandLine(program) + " " + kScriptCreationSwitch;
    for (const std::string& argument : CreationArguments(creation)) {
        // The command is quoted separately below. No earlier word can equal the separator: each
        // holds an equals sign or is the bare flag.
        if (argument == kCommand) break;
        line += " " + script_steps::OwnLineWord(argument);
    }
    return line + " " + kCommand + " " + script_steps::QuotedCommand(creation.command);
}

CreationOutcome RunScriptCreation(const ScriptCreation& creation, const CreationRunHooks& hooks) {
    CreationOutcome outcome;
    // The hook must be set: it is dereferenced even when nothing has to be said.
    MessageDialogs& dialogs = *hooks.dialogs;
    // OK's rule, now: the archive the page would make is named by what the folder holds now.
    CreateCommand command;
    command.OutPath = creation.archive;
    MakeNameFree(command.OutPath, creation.naming);
    command.NameRule = creation.naming;
    command.BackendKey = creation.backendKey;
    command.ToolLabel = creation.toolLabel;
    command.MakeExecutable = creation.makeExecutable;
    command.Words = creation.command;
    // Whole words are compared, so a planned name that is part of a longer word stays as it was.
    for (std::string& word : command.Words)
        if (word == creation.archive) word = command.OutPath;
    // Rebuilt after the swap, so that the check and its message are about the names that will
    // really run.
    command.Cmd = script_steps::QuotedCommand(command.Words);
    outcome.archive = command.OutPath;
    if (IsUnsafeCommandLine(command.Cmd, 0) != 0) {
        dialogs.ShowErrorMessage(command.OutPath +
                                 " was not made: the command is not safe to run: " + command.Cmd);
        return outcome;
    }
    std::vector<std::string> words = command.Words;
    CreationHold hold(command, words, command.BackendKey == "7Z" ? words.front() : "", dialogs);
    if (hold.Refused()) return outcome;
    int code = RunTool(words, hooks, outcome.outputTail);
    // Kept before the code can be set to 0 below: the messages at the end depend on what the tool
    // itself returned.
    outcome.toolCode = code;
    const platform::TemporaryEnd replaced = hold.Temporary().End(code);
    // The archive holds the whole of what the run wrote: its work is done.
    if (replaced.outcome == platform::TemporaryOutcome::NamedBack) code = 0;
    if (const std::string told = extract::ReplacedArchiveText(replaced); !told.empty())
        dialogs.ShowWarningMessage(told);
    // Comes after the temporary's end, because it judges the code that step may have changed.
    const MadeArchive::Outcome& made = hold.Made().End(code, -1, ReadProgramOutput);
    outcome.exitCode = made.exitCode;
    if (outcome.exitCode == 0 && command.MakeExecutable) MakeExecutableByReaders(command.OutPath);
    // The tool said it succeeded: that its archive is not whole, or not under its name, is said.
    if (!made.lines.empty() && outcome.toolCode == 0) {
        std::string text;
        for (const std::string& line : made.lines)
            text += (text.empty() ? "" : "\r\n") + line;
        if (outcome.exitCode == 1)
            dialogs.ShowWarningMessage(text);
        else
            dialogs.ShowErrorMessage(text);
    }
    return outcome;
}

} // namespace create
