#pragma once

#include "create/CreateCommand.h"

namespace create {

// brotli [-LEVEL | -q 11] [--large_window=27] INPUT -o OUTPUT.br
int BuildBrotliArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

} // namespace create
