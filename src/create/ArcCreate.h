#pragma once

#include "create/CreateCommand.h"

#include <string>
#include <vector>

// The ARC archiver's creation command (also self-extracting ARC). The program is always the one
// in BinFolder + "arc/arc": a system "arc" is another archiver and never runs.
namespace create {

std::string ArcProgramPath(const ToolLocations& tools);

// "-dp" + the common base folder (the output folder without its trailing "/") and the inputs
// relative to it.
struct ArcRelativeItems {
    std::string baseSwitch;
    std::vector<std::string> items;
};
ArcRelativeItems BuildArcRelativeItemList(const CreateInputs& in, const std::string& scope);

// 0 built, -1 nothing to run (any message shown).
int BuildArcArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

} // namespace create
