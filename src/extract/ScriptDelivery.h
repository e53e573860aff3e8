#pragma once

#include "extract/ExtractJob.h"

#include <string>
#include <vector>

// A script's extraction of one archive meets the output folder as OK's run meets it: the script
// starts the program itself with the command its builder made, and the program runs that command
// on OK's staged road (ExtractJob.h): the tool writes into a staging folder of the run's own
// inside the output folder, what it wrote is checked there and brought in by OK's mover with the
// page's Naming, the archive's new folder named by OK's rule when the run takes place. OK's words
// and exit code are then the script's.
namespace extract {

// The program's switch that runs a delivery; the words after it are DeliveryArguments.
inline constexpr const char* kScriptDeliverySwitch = "-ext2deliver";

// What a builder writes for the folder a delivery's command writes into ("-o$target",
// "$target/name"): the run's staging folder, or the archive's new folder in it.
inline constexpr const char* kDeliveryTarget = "$target";

struct ScriptDelivery {
    std::string archive;
    std::string output; // the output folder
    // The Naming, the new folder and its lone item, paths, the inner TAR, the tools.
    ExtractJobOptions options;
    // The command writes into the archive's new folder (the tool makes none of its own): its
    // name is picked when the run takes place, free in the output folder.
    bool namesNewFolder = false;
    // zpaq writes every revision: its names are checked as such.
    bool zpaqAllRevisions = false;
    // The command, written for kDeliveryTarget, and what the staged road reads of it.
    ExtractResult built;
};

// Whether a word of a built command names the target folder.
bool IsDeliveryTargetWord(const std::string& word);

// The words after the switch, and back: false with why when the words are none a script of the
// program wrote.
std::vector<std::string> DeliveryArguments(const ScriptDelivery& delivery);
bool ParseDeliveryArguments(const std::vector<std::string>& arguments, ScriptDelivery& delivery,
                            std::string& why);

// The console line that runs the delivery: the program (by its path), the switch, the
// delivery's words, the builder's command as it wrote it.
std::string DeliveryLine(const std::string& program, const ScriptDelivery& delivery);

// What a delivery did: OK's job of the one archive, and each tool run of it, in order.
struct DeliveryOutcome {
    ExtractJobResult job;
    std::vector<ToolRun> runs;
};

// Runs the delivery on OK's staged road. hooks gives what the caller shows (warn, text), how it
// waits (waitEvents, awayFromWindow, onWindow) and when it stops (stopRequested, which also ends
// a tool at work); build and run are the delivery's own. A run that brought nothing into the
// output folder fails, said with warn.
DeliveryOutcome RunScriptDelivery(const ScriptDelivery& delivery, ExtractJobHooks hooks);

} // namespace extract
