#pragma once

#include "create/CreateCommand.h"

#include <functional>
#include <string>
#include <vector>

// One creation run per archive: the builder of the chosen format builds the command, the task
// launcher runs it, then the custom extension and the recent-archives entry follow.
namespace create {

using CreateBuilder =
    std::function<int(const CreateInputs& in, const std::string& scope, CreateCommand& out)>;

// A format family and its builder.
struct CreateBuilderEntry {
    std::string key; // the normalised format text ("*PAQ", "Brotli", "arcsfx", "custom", ...)
    std::string backendKey;
    std::string toolLabel;
    CreateBuilder build;
};

// The table in the order the format texts are tried; the 7z family answers everything else.
std::vector<CreateBuilderEntry>& CreateBuilders();
const CreateBuilderEntry& SevenZipFamilyBuilder();

// The cbType text as the table names it: the language texts "Self-extracting ARC", "Custom",
// "Custom/RAR" and "Split" become "arcsfx", "custom" and "split".
std::string NormaliseFormatText(const CreateInputs& in, const std::string& formatText);
const CreateBuilderEntry& FindCreateBuilder(const CreateInputs& in, const std::string& formatText);

struct DispatchHooks {
    // Runs a built command (the task launcher); the exit code, -1 when refused.
    std::function<int(const CreateCommand&)> run;
    std::function<void(const std::string&)> addRecentArchive;
    std::function<void(const std::string&)> showError;
    // Runs a program to its end (a preparation step); its exit code.
    std::function<int(const std::vector<std::string>& words)> runProgram;
    // A question before the run (a self-extracting archive that would empty links); true: go
    // on. Empty: the run goes on unasked.
    std::function<bool(const std::string& question)> askYesNo;
};

// The question asked before a self-extracting archive whose module gives links back as empty
// files is made of inputs that hold some.
std::string EmptiedLinksQuestion(const CreateCommand& command);

// Runs the steps a builder asked for before its command; false when one failed (reported).
bool RunPreparationSteps(const CreateCommand& command, const DispatchHooks& hooks);

// 0 when a command was built and run (exitCode set), -1 when the builder built nothing.
// last, when given, receives the built command.
int BuildAndRunArchiveCommand(const CreateInputs& in, const std::string& formatText,
                              const std::string& scope, std::string& outPath, int& exitCode,
                              const DispatchHooks& hooks, CreateCommand* last = nullptr);

} // namespace create
