#pragma once

#include "create/CreateCommand.h"

#include <functional>
#include <string>
#include <vector>

class MessageDialogs;

// A script's creation of one archive meets the archive's name and its other writers as OK's run
// meets them: the script starts the program itself with the command its builder made, and the
// program gives the archive its name by OK's rule when the run takes place (a new archive takes
// the first free "name - N"; an archive the page adds to keeps its name), takes the archive's
// writer lock with the one check every writer calls, and runs the command on OK's road
// (CreationHold.h): a new archive written beside its name, named only once it is whole, a link
// never written through. A refusal is said in OK's words and ends with OK's code.
namespace create {

// The program's switch that runs a creation; the words after it are CreationArguments.
inline constexpr const char* kScriptCreationSwitch = "-add2deliver";

struct ScriptCreation {
    std::string archive; // the name the page planned, before it was made free
    FreeNameRule naming = FreeNameRule::None;
    std::string backendKey;
    std::string toolLabel;
    bool makeExecutable = false; // a self-extracting archive that runs here
    // The builder's command: every word that is the planned name names the archive.
    std::vector<std::string> command;
};

// The creation of a command built with its name as planned (CreateInputs::namesFreedWhenRun).
ScriptCreation CreationOf(const CreateCommand& built);

// The words after the switch, and back: false with why when the words are none a script of the
// program wrote.
std::vector<std::string> CreationArguments(const ScriptCreation& creation);
bool ParseCreationArguments(const std::vector<std::string>& arguments, ScriptCreation& creation,
                            std::string& why);

// The console line that runs the creation: the program (by its path), the switch, the creation's
// words, the builder's command.
std::string CreationLine(const std::string& program, const ScriptCreation& creation);

struct CreationRunHooks {
    // Where OK's words are said and its question answered.
    MessageDialogs* dialogs = nullptr;
    // Lets a window handle its events while the tool runs, the tool's output kept for the
    // window's words; empty: the tool speaks on the program's own output (a terminal, cron's mail)
    // and reads its input (the stream of a pipe, a password typed).
    std::function<void(int)> waitEvents;
};

struct CreationOutcome {
    int exitCode = 2;
    int toolCode = -1;      // what the tool ended with; -1 when it never ran
    std::string archive;    // the name the run gave the archive
    std::string outputTail; // the end of what the tool said, when kept
};

// Names the archive, takes what OK's run takes and runs the command; what became of the archive
// when it is not whole under its name is said as OK says it.
CreationOutcome RunScriptCreation(const ScriptCreation& creation, const CreationRunHooks& hooks);

} // namespace create
