#pragma once

#include "create/CreateCommand.h"

namespace create {

// zstd -T0 -q [-LEVEL | --ultra -22] [--long=31] INPUT -o OUTPUT.zst
int BuildZstdArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

} // namespace create
