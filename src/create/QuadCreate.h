#pragma once

#include "create/CreateCommand.h"

namespace create {

// quad [-x] | balz e[x] | bcm -bSIZE, then INPUT and OUTPUT (.quad, .balz, .bcm).
int BuildQuadArchiveCommand(const CreateInputs& in, const std::string& scope, CreateCommand& out);

} // namespace create
