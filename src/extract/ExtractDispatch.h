#pragma once

#include "extract/ExtractRequest.h"

#include <string>

namespace extract {

// Picks the builder of the archive's backend key and builds its command. With the key
// "FILEBROWSER" the backend of the archive is detected first. 0 when a command was built; -1
// when there is nothing to run, also for a key that names no builder. On -1 the console
// interface of the result is the user's own again.
int BuildExtractCommand(const ExtractInputs& in, const std::string& mode, const std::string& scope,
                        bool createOut, ExtractResult& out);

} // namespace extract
