#pragma once

#include "create/CreateCommand.h"

namespace create {

// kiv RFS BASE VOLUME-BYTES CHECKWORD BATCH INPUT: the current row's file in numbered volumes
// BASE.001, BASE.002, ...
int BuildSplitCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

} // namespace create
