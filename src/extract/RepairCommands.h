#pragma once

#include "extract/ExtractRequest.h"

#include <string>

// The maintenance commands of RAR and ARC archives: repair ("r"), recovery record ("rr") and, for
// RAR, the comment ("c"). The archive is in.openArchive.
namespace extract {

// The RAR tool's command. Nothing is built (-1, after a message) while no RAR tool is installed:
// rarAvailable is the program's finding at start.
int BuildRarActionCommand(const ExtractInputs& in, bool rarAvailable, const std::string& action,
                          ExtractResult& out);

// arc's command: the program, the action word, " -y" for "r", the archive and the password
// switch. -1 for an action arc has not, or when the password cannot be read.
int BuildArcRepairCommand(const ExtractInputs& in, const std::string& action, ExtractResult& out);

} // namespace extract
